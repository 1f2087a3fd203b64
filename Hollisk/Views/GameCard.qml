import QtQuick
import QtQuick.Layouts
import Vantry.Models

// The game's session: its loading step while it loads, a stall, and an ending that was not
// clean with the two things to do about it. Hidden while there is nothing to say.
Rectangle {
    id: card
    required property LibraryModel libraryModel
    readonly property GameFollower game: libraryModel.game
    readonly property string said: game.ending !== "" ? game.ending
                                 : game.stall !== "" ? game.stall : game.step

    visible: said !== ""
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
            objectName: "gameText"
            text: card.said
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            color: "white"
            font: Theme.emphasis
        }
        QuietButton {
            objectName: "gameSaveReport"
            visible: card.game.ending !== ""
            text: "Save a report"
            enabled: !card.libraryModel.busy
            onClicked: card.libraryModel.saveReport()
        }
        QuietButton {
            objectName: "gamePlayAgain"
            visible: card.game.ending !== ""
            text: "Play again"
            enabled: !card.libraryModel.busy && card.libraryModel.playable
            onClicked: card.libraryModel.play()
        }
    }
}
