import QtQuick
import QtQuick.Layouts

// A card about Steam's download of the game: stalled, paused, or short of disk space. It goes
// away by itself when the download moves on; an "Open Steam" link when Steam holds the answer.
Rectangle {
    id: card
    required property var libraryModel
    required property string text
    property bool offersSteam: false

    visible: text !== ""
    Layout.fillWidth: true
    implicitHeight: row.implicitHeight + 34
    radius: 12
    color: Qt.rgba(Theme.gold.r, Theme.gold.g, Theme.gold.b, 0.08)

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 17
        spacing: 12
        Symbol {
            name: "info.circle"
            color: Theme.gold
            font.pixelSize: 16
            Layout.alignment: Qt.AlignTop
        }
        ColumnLayout {
            spacing: 9
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            Text {
                objectName: card.objectName + "Text"
                text: card.text
                textFormat: Text.PlainText
                color: "white"
                wrapMode: Text.Wrap
                lineHeight: 1.25
                Layout.fillWidth: true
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
}
