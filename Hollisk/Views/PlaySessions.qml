import QtQuick
import QtQuick.Layouts
import Vantry.Models

// The game's last play sessions, newest first: when each started, how it ended and the last
// loading step its log named. Hidden before the first.
ColumnLayout {
    id: list
    required property GameSessionList sessions
    visible: sessions.rows.length > 0
    spacing: 6

    Text { text: "Last play sessions"; color: "white"; Layout.topMargin: 8; font: Theme.label }
    Repeater {
        model: list.sessions.rows
        Text {
            required property var modelData
            required property int index
            objectName: "playSession" + index
            // The step is the game's own text: shown as it stands, never as markup.
            text: modelData.when + " · " + modelData.ending + (modelData.step !== "" ? " · last step: " + modelData.step : "")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            color: Theme.muted
            font: Theme.caption
        }
    }
}
