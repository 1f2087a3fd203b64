import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Vantry.Models

// The application-update card of the Settings page: one update coordinator's state.
Rectangle {
    id: card
    required property UpdateCoordinator updates
    implicitHeight: content.implicitHeight + 48
    radius: 14
    color: Theme.surface

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 24
        spacing: 17
        Text { text: "App updates"; color: "white"; font: Theme.cardTitle }
        RowLayout {
            Layout.fillWidth: true
            Text { text: "Check for updates automatically"; color: "white"; Layout.fillWidth: true; font: Theme.lead }
            ToggleSwitch {
                id: automaticSwitch
                objectName: "automaticUpdates"
                Accessible.name: "Check for updates automatically"
                // A build without a feed never checks: shown off, and not to be turned on.
                checked: card.updates.automatic && !card.updates.feedMissing
                enabled: !card.updates.feedMissing
                // A separate step after the switch has changed; the mirror follows the updater.
                onToggled: {
                    const wanted = checked
                    Qt.callLater(() => card.updates.setAutomatic(wanted))
                }
            }
        }
        Text { objectName: "updateStatus"; text: card.updates.status; textFormat: Text.PlainText; color: Theme.muted; wrapMode: Text.Wrap; Layout.fillWidth: true; font: Theme.body }
        Text { text: "Installation waits for your game and Steam to close. Your games and saves stay in place."; color: Theme.muted; wrapMode: Text.Wrap; Layout.fillWidth: true; font: Theme.caption }
        QuietButton {
            objectName: "checkForUpdates"
            text: "Check for Updates…"
            enabled: card.updates.canCheck && !card.updates.installing
            onClicked: card.updates.check()
        }
    }
}
