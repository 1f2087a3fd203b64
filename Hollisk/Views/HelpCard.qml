import QtQuick
import QtQuick.Layouts

// One numbered explanation of the Help page.
Rectangle {
    id: card
    required property string number
    required property string title
    required property string text
    Layout.fillWidth: true
    implicitHeight: row.implicitHeight + 46
    radius: 14
    color: Theme.surface
    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 23
        spacing: 18
        Rectangle {
            Layout.alignment: Qt.AlignTop
            width: 35; height: 35; radius: 10
            color: Qt.rgba(0.91, 0.74, 0.43, 0.1)
            Text { anchors.centerIn: parent; text: card.number; color: Theme.gold; font: Theme.helpTitle }
        }
        ColumnLayout {
            spacing: 8
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            Text { text: card.title; color: "white"; font: Theme.helpTitle }
            Text { text: card.text; color: Theme.muted; wrapMode: Text.Wrap; lineHeight: 1.33; Layout.fillWidth: true; font: Theme.body }
        }
    }
}
