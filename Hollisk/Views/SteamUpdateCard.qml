import QtQuick
import QtQuick.Layouts
import Vantry.Models

// Steam's own first update after we started it: how far it is, as our own downloads show it,
// then that Steam is starting. Hidden whenever Steam's update log has nothing to say.
Rectangle {
    id: card
    required property SteamFollower watch
    readonly property bool updating: watch.state === SteamFollower.State.Updating

    visible: watch.state !== SteamFollower.State.Idle
    Layout.fillWidth: true
    implicitHeight: row.implicitHeight + 36
    radius: 12
    color: Theme.surface

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 18
        spacing: 14
        Spinner { color: Theme.gold; Layout.alignment: Qt.AlignTop }
        ColumnLayout {
            spacing: 7
            Layout.fillWidth: true
            Text {
                objectName: "steamUpdateTitle"
                text: card.updating ? "Steam is updating itself" : "Steam is starting…"
                color: "white"
                font: Theme.emphasis
            }
            Rectangle {
                visible: card.updating
                Layout.fillWidth: true
                implicitHeight: 4
                radius: 2
                color: Qt.rgba(1, 1, 1, 0.18)
                Rectangle {
                    objectName: "steamUpdateBar"
                    width: parent.width * (card.watch.progress === undefined ? 0 : card.watch.progress)
                    height: parent.height
                    radius: 2
                    color: Theme.gold
                }
            }
            Text {
                objectName: "steamUpdateText"
                visible: card.updating
                text: card.watch.progressText
                textFormat: Text.PlainText
                color: Theme.muted
                font: Theme.fine
            }
        }
    }
}
