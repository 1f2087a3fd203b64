import QtQuick
import QtQuick.Layouts

// The error or notice card of a page; an error card also offers details and help.
Rectangle {
    id: card
    required property var libraryModel
    required property string text
    required property bool isError
    readonly property color tint: isError ? "#ff9500" : Theme.gold

    Layout.fillWidth: true
    implicitHeight: row.implicitHeight + 34
    radius: 12
    color: Qt.rgba(tint.r, tint.g, tint.b, 0.08)

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 17
        spacing: 12
        Symbol {
            name: card.isError ? "exclamationmark.circle" : "info.circle"
            color: card.tint
            font.pixelSize: 16
            Layout.alignment: Qt.AlignTop
        }
        ColumnLayout {
            spacing: 9
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            Text {
                objectName: card.isError ? "errorText" : "noticeText"
                text: card.text
                // Messages carry commands' sentences with paths and names: never markup.
                textFormat: Text.PlainText
                color: "white"
                wrapMode: Text.Wrap
                lineHeight: 1.25
                Layout.fillWidth: true
                font { family: Theme.systemFont; pixelSize: 12 }
            }
            Row {
                visible: card.isError
                spacing: 18
                LinkButton { text: "Show details"; onClicked: card.libraryModel.showDiagnostics = true }
                LinkButton { text: "Get help"; onClicked: card.libraryModel.page = "Help" }
            }
        }
        SymbolButton {
            objectName: card.isError ? "dismissError" : "dismissNotice"
            symbolName: "xmark"
            Accessible.name: "Dismiss message"
            Layout.alignment: Qt.AlignTop
            onClicked: {
                if (card.isError) card.libraryModel.error = ""
                else card.libraryModel.notice = ""
            }
        }
    }
}
