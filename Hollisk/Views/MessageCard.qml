import QtQuick
import QtQuick.Layouts
import QtQuick.Window

// The error or notice card of a page; an error card also offers details and help.
// Placed by hand and by a Column, not by layouts: a layout kept the text's height from before
// it was shown (the card hidden, the text wrapped at no width), so the links fell below the
// card; a Text of a given width always takes its own height.
Rectangle {
    id: card
    required property var libraryModel
    required property string text
    required property bool isError
    readonly property color tint: isError ? "#ff9500" : Theme.gold

    objectName: isError ? "errorCard" : "noticeCard"
    Layout.fillWidth: true
    implicitHeight: Math.max(icon.implicitHeight, texts.implicitHeight, dismiss.implicitHeight) + 34
    radius: 12
    color: Qt.rgba(tint.r, tint.g, tint.b, 0.08)

    // A new message is shown where the user looks: the page scrolls to it once the frame it
    // first appears in has been laid out.
    property bool revealPending: false
    onTextChanged: revealPending = text !== ""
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
        width: Math.max(0, dismiss.x - 12 - x)
        spacing: 9
        Text {
            objectName: card.isError ? "errorText" : "noticeText"
            width: parent.width
            text: card.text
            // Messages carry commands' sentences with paths and names: never markup.
            textFormat: Text.PlainText
            color: "white"
            wrapMode: Text.Wrap
            lineHeight: 1.25
            font { family: Theme.systemFont; pixelSize: 12 }
        }
        Row {
            objectName: "errorLinks"
            visible: card.isError
            spacing: 18
            LinkButton { objectName: "showDetails"; text: "Show details"; onClicked: card.libraryModel.showDiagnostics = true }
            LinkButton { objectName: "getHelp"; text: "Get help"; onClicked: card.libraryModel.page = "Help" }
        }
    }
    SymbolButton {
        id: dismiss
        objectName: card.isError ? "dismissError" : "dismissNotice"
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
