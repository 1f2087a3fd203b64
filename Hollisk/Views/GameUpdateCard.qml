import QtQuick
import QtQuick.Layouts
import Vantry.Models

// The installed game's build: Steam's update of it, the way on for a build the optimizations
// were not validated for, a quiet line while Steam runs without them, and the Windows functions
// the build uses that the engine lacks.
Rectangle {
    id: card
    required property GameUpdateNotice notice
    required property bool busy
    signal playPlain()

    visible: notice.text !== "" || notice.offersPlainPlay || notice.optimizationsOff !== "" || notice.missingImports !== ""
    Layout.fillWidth: true
    implicitHeight: column.implicitHeight + 36
    radius: 12
    color: Theme.surface

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 18
        spacing: 10
        Text {
            objectName: "gameUpdateText"
            visible: text !== ""
            text: card.notice.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            color: "white"
            font: Theme.body
        }
        Rectangle {
            visible: card.notice.progress !== undefined
            Layout.fillWidth: true
            implicitHeight: 4
            radius: 2
            color: Qt.rgba(1, 1, 1, 0.18)
            Rectangle {
                objectName: "gameUpdateBar"
                width: parent.width * (card.notice.progress === undefined ? 0 : card.notice.progress)
                height: parent.height
                radius: 2
                color: Theme.gold
            }
        }
        Text {
            objectName: "missingImports"
            visible: text !== ""
            text: card.notice.missingImports
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            color: "white"
            font: Theme.body
        }
        QuietButton {
            objectName: "playPlain"
            visible: card.notice.offersPlainPlay
            enabled: !card.busy
            text: "Play without optimizations"
            onClicked: card.playPlain()
        }
        Text {
            objectName: "optimizationsOff"
            visible: text !== ""
            text: card.notice.optimizationsOff
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            color: Theme.muted
            font: Theme.fine
        }
    }
}
