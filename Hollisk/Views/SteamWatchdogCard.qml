import QtQuick
import QtQuick.Layouts
import Vantry.Models

// What the watch saw go wrong while the Steam we started came up, with the one thing to do
// about it. Hidden while Steam starts normally.
Rectangle {
    id: card
    required property SteamFollower watchdog
    required property bool busy

    visible: watchdog.fault !== ""
    Layout.fillWidth: true
    implicitHeight: row.implicitHeight + 36
    radius: 12
    color: Theme.surface

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 18
        spacing: 14
        Text {
            objectName: "steamWatchdogText"
            text: card.watchdog.fault
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            color: "white"
            font: Theme.emphasis
        }
        QuietButton {
            objectName: "restartSteam"
            text: "Restart Steam"
            enabled: !card.busy
            onClicked: card.watchdog.restart()
        }
    }
}
