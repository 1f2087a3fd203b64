import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Vantry.Models

// Preferences, the Steam session of the selected game, application updates, and the advanced
// section.
ColumnLayout {
    id: page
    required property LibraryModel libraryModel
    readonly property LibraryModel model: libraryModel
    spacing: 24

    Heading { title: "Make yourself at home."; subtitle: "A few simple preferences. The rest is taken care of." }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: overlay.implicitHeight + 48
        radius: 14
        color: Theme.surface
        ColumnLayout {
            id: overlay
            anchors.fill: parent
            anchors.margins: 24
            spacing: 20
            Text { text: "While you play"; color: "white"; font: Theme.cardTitle }
            RowLayout {
                Layout.fillWidth: true
                ColumnLayout {
                    spacing: 6
                    Layout.fillWidth: true
                    Text { text: "Show performance overlay"; color: "white"; font: Theme.emphasis }
                    Text { text: "Displays the frame rate in your game. Applies the next time you start a fresh Steam session."; color: Theme.muted; wrapMode: Text.Wrap; Layout.fillWidth: true; font: Theme.body }
                }
                ToggleSwitch {
                    objectName: "hudSwitch"
                    Accessible.name: "Show performance overlay"
                    checked: page.model.hud
                    enabled: !page.model.busy
                    onToggled: page.model.hud = checked
                }
            }
        }
    }

    GameSettingsCard { objectName: "gameSettings"; model: page.model }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: steam.implicitHeight + 48
        radius: 14
        color: Theme.surface
        ColumnLayout {
            id: steam
            anchors.fill: parent
            anchors.margins: 24
            spacing: 17
            Text { text: "Steam for " + page.model.profile.title; textFormat: Text.PlainText; wrapMode: Text.Wrap; Layout.fillWidth: true; color: "white"; font: Theme.cardTitle }
            Text { text: "Each game has its own setup. Your Steam login and saves stay on this Mac. Steam Cloud is managed by Steam."; color: Theme.muted; wrapMode: Text.Wrap; lineHeight: 1.25; Layout.fillWidth: true; font: Theme.body }
            Row {
                spacing: Theme.buttonGap
                QuietButton { objectName: "settingsOpenSteam"; text: "Open Steam"; enabled: page.model.stage !== LibraryModel.Stage.Setup && !page.model.busy; onClicked: page.model.openSteam() }
                QuietButton { objectName: "closeSession"; text: "Close Steam session…"; enabled: !page.model.busy && page.model.serverInstalled; onClicked: page.model.stop() }
            }
        }
    }

    Loader {
        objectName: "updatesCard"
        Layout.fillWidth: true
        active: page.model.updates !== null
        visible: active
        // The page's id from the loaded card: Qt 6.4's Loader cannot make a component bound to
        // this file (ComponentBehavior: Bound), so qmllint's check of that one access is off.
        sourceComponent: UpdatesView { updates: page.model.updates } // qmllint disable unqualified
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: advanced.implicitHeight + 48
        radius: 14
        color: Theme.surface
        Disclosure {
            id: advanced
            objectName: "advanced"
            title: "Advanced & diagnostics"
            anchors.fill: parent
            anchors.margins: 24
            ColumnLayout {
                spacing: 16
                Layout.topMargin: 16
                Layout.fillWidth: true
                Text { text: "Game files and local settings"; color: "white"; font: Theme.label }
                TextEdit {
                    objectName: "dataRoot"
                    text: page.model.dataRoot
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.WrapAnywhere
                    Layout.fillWidth: true
                    readOnly: true
                    selectByMouse: true
                    color: Theme.muted
                    font { family: Theme.monospacedFont; pixelSize: 10 }
                }
                Row {
                    spacing: Theme.buttonGap
                    enabled: !page.model.busy
                    QuietButton { text: "Show data folder"; onClicked: page.model.showDataFolder() }
                    QuietButton { text: "Show logs"; onClicked: page.model.logs() }
                    QuietButton { objectName: "checkCompatibility"; text: "Check compatibility"; onClicked: page.model.checkMac() }
                }
                Text { text: "Logs may contain local paths or Steam account information. Review them before sharing."; color: Theme.muted; font: Theme.caption }
                Text { text: "Windows and Steam"; color: "white"; Layout.topMargin: 8; font: Theme.label }
                Text { text: "When Steam or the game no longer starts, Windows and Steam can be set up again from scratch. Your installed game, your saves and your Steam sign-in are kept."; color: Theme.muted; wrapMode: Text.Wrap; Layout.fillWidth: true; font: Theme.caption }
                QuietButton { objectName: "resetEnvironment"; text: "Reset Windows and Steam…"; enabled: !page.model.busy && page.model.serverInstalled; onClicked: page.model.resetEnvironment() }
                Text { objectName: "steamRemedy"; visible: page.model.steam.remedy !== ""; text: "After Restart Steam, Steam starts " + page.model.steam.remedy + "."; color: Theme.muted; wrapMode: Text.Wrap; Layout.fillWidth: true; font: Theme.caption }
                QuietButton { objectName: "plainStart"; visible: page.model.steam.remedy !== ""; text: "Start Steam as usual"; enabled: !page.model.busy; onClicked: page.model.steam.plainStart() }
            }
        }
    }

    NoticeCard { objectName: "errorCard"; kind: NoticeCard.Error; libraryModel: page.model; text: page.model.error }
    NoticeCard { objectName: "noticeCard"; kind: NoticeCard.Notice; libraryModel: page.model; text: page.model.notice }
}
