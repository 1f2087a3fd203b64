import QtQuick
import QtQuick.Layouts
import Vantry.Models

// The Settings page's "Game" section: sharpness against speed, and the Command key. Each switch
// runs a command; it shows what the model's refresh reads back.
Rectangle {
    id: card
    required property LibraryModel model
    readonly property GameSettingsChoice choice: model.gameSettings
    Layout.fillWidth: true
    implicitHeight: content.implicitHeight + 48
    radius: 14
    color: Theme.surface

    component Choice: RowLayout {
        id: choiceRow
        property string title
        property string explanation
        property alias switchName: toggle.objectName
        property alias checked: toggle.checked
        property bool busy
        signal chosen(bool on)
        Layout.fillWidth: true
        ColumnLayout {
            spacing: 6
            Layout.fillWidth: true
            Text { text: choiceRow.title; color: "white"; font: Theme.emphasis }
            Text { text: choiceRow.explanation; color: Theme.muted; wrapMode: Text.Wrap; Layout.fillWidth: true; font: Theme.body }
        }
        ToggleSwitch {
            id: toggle
            Accessible.name: choiceRow.title
            enabled: !choiceRow.busy
            onToggled: choiceRow.chosen(checked)
        }
    }

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 24
        spacing: 20
        Text { text: "Game"; color: "white"; font: Theme.cardTitle }
        Choice {
            title: "Sharper graphics (Retina)"
            explanation: "Draws the game at your display's full resolution: sharper, but four times the pixels, so fewer frames."
            switchName: "retinaSwitch"
            busy: card.model.busy
            checked: card.choice.retina
            onChosen: (on) => card.choice.chooseRetina(on)
        }
        Choice {
            title: "Use \u2318 Command as Ctrl"
            explanation: "For control groups and Ctrl-click; Option works as Alt. \u2318Q and the Mac's other \u2318 shortcuts then no longer work in the game."
            switchName: "commandSwitch"
            busy: card.model.busy
            checked: card.choice.commandIsCtrl
            onChosen: (on) => card.choice.chooseCommandIsCtrl(on)
        }
        Text { objectName: "gameSettingsWaiting"; visible: card.choice.waiting; text: "Steam is open: these apply from Steam's next start."; color: Theme.muted; wrapMode: Text.Wrap; Layout.fillWidth: true; font: Theme.caption }
    }
}
