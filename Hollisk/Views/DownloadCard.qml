import QtQuick
import QtQuick.Layouts

// A card about Steam's download of the game: stalled, paused, or short of disk space. It goes
// away by itself when the download moves on; an "Open Steam" link when Steam holds the answer.
// Placed by a Column as the message cards are: a hidden card's text keeps no stale height.
Rectangle {
    id: card
    required property var libraryModel
    required property string text
    property bool offersSteam: false

    visible: text !== ""
    Layout.fillWidth: true
    implicitHeight: Math.max(icon.implicitHeight, texts.implicitHeight) + 34
    radius: 12
    color: Qt.rgba(Theme.gold.r, Theme.gold.g, Theme.gold.b, 0.08)

    Symbol {
        id: icon
        x: 17
        y: 17
        name: "info.circle"
        color: Theme.gold
        font.pixelSize: 16
    }
    Column {
        id: texts
        x: icon.x + icon.width + 12
        y: 17
        width: Math.max(0, card.width - 17 - x)
        spacing: 9
        Text {
            objectName: card.objectName + "Text"
            width: parent.width
            text: card.text
            textFormat: Text.PlainText
            color: "white"
            wrapMode: Text.Wrap
            lineHeight: 1.25
            font { family: Theme.systemFont; pixelSize: 12 }
        }
        LinkButton {
            objectName: card.objectName + "OpenSteam"
            visible: card.offersSteam
            text: "Open Steam"
            enabled: !card.libraryModel.busy
            onClicked: card.libraryModel.launch("steam")
        }
    }
}
