import QtQuick
import QtQuick.Layouts
import QtQuick.Window
import Vantry.Models

// A card with one message of a page. The model's error or notice: the user dismisses it, and an
// error also offers details and help. Or a note about Steam's download (stalled, paused, short
// of disk space): it goes away by itself when the download moves on, with an "Open Steam" link
// when Steam holds the answer.
// Placed by hand and by a Column, not by layouts: a layout kept the text's height from before
// it was shown (the card hidden, the text wrapped at no width), so the links fell below the
// card; a Text of a given width always takes its own height.
Rectangle {
    id: card
    enum Kind { Error, Notice, Download }
    required property LibraryModel libraryModel
    required property string text
    required property int kind
    property bool offersSteam: false
    readonly property bool isError: kind === NoticeCard.Error
    readonly property bool dismissible: kind !== NoticeCard.Download
    readonly property color tint: isError ? "#ff9500" : Theme.gold

    visible: text !== ""
    Layout.fillWidth: true
    implicitHeight: Math.max(icon.implicitHeight, texts.implicitHeight,
                             dismiss.visible ? dismiss.implicitHeight : 0) + 34
    radius: 12
    color: Qt.rgba(tint.r, tint.g, tint.b, 0.08)

    // A new message is shown where the user looks: the page scrolls to it once the frame it
    // first appears in has been laid out. A download's note follows the disk and stays put.
    property bool revealPending: false
    onTextChanged: revealPending = dismissible && text !== ""
    function revealSoon() { revealPending = text !== "" }
    Connections {
        target: card.revealPending ? card.Window.window : null
        function onFrameSwapped() {
            card.revealPending = false
            if (!card.visible) return
            for (let p = card.parent; p; p = p.parent)
                if (typeof p.reveal === "function") { p.reveal(card); return }
        }
    }

    Symbol {
        id: icon
        x: 17
        y: 17
        name: card.isError ? "exclamationmark.circle" : "info.circle"
        color: card.tint
        font.pixelSize: 16
    }
    Column {
        id: texts
        x: icon.x + icon.width + 12
        y: 17
        width: Math.max(0, (dismiss.visible ? dismiss.x - 12 : card.width - 17) - x)
        spacing: 9
        Text {
            objectName: card.kind === NoticeCard.Error ? "errorText"
                      : card.kind === NoticeCard.Notice ? "noticeText" : card.objectName + "Text"
            width: parent.width
            text: card.text
            // Messages carry commands' sentences with paths and names: never markup.
            textFormat: Text.PlainText
            color: "white"
            wrapMode: Text.Wrap
            lineHeight: 1.25
            font: Theme.body
        }
        Row {
            objectName: "errorLinks"
            visible: card.isError
            spacing: 18
            LinkButton { objectName: "showDetails"; text: "Show details"; onClicked: card.libraryModel.showDiagnostics = true }
            LinkButton {
                objectName: "getHelp"
                text: "Get help"
                onClicked: {
                    for (let p = card.parent; p; p = p.parent)
                        if (typeof p.helpWithError === "function") { p.helpWithError(); return }
                    card.libraryModel.page = LibraryModel.Page.Help
                }
            }
        }
        LinkButton {
            objectName: card.objectName + "OpenSteam"
            visible: card.offersSteam
            text: "Open Steam"
            enabled: !card.libraryModel.busy
            onClicked: card.libraryModel.openSteam()
        }
    }
    SymbolButton {
        id: dismiss
        objectName: card.isError ? "dismissError" : "dismissNotice"
        visible: card.dismissible
        x: card.width - 17 - width
        y: 17
        symbolName: "xmark"
        Accessible.name: "Dismiss message"
        onClicked: {
            if (card.isError) card.libraryModel.error = ""
            else card.libraryModel.notice = ""
        }
    }
}
