import QtQuick
import QtQuick.Templates as T

// The filled accent button for the one main action of a screen.
T.Button {
    id: button
    implicitWidth: leftPadding + contentItem.implicitWidth + rightPadding
    implicitHeight: 46
    leftPadding: 23
    rightPadding: 23
    font.family: Theme.systemFont
    font.pixelSize: 14
    font.weight: Font.DemiBold
    scale: pressed ? 0.985 : 1
    opacity: enabled ? 1 : 0.5
    contentItem: Text {
        text: button.text
        font: button.font
        color: Qt.rgba(0.12, 0.10, 0.07, 1)
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: Text.AlignHCenter
    }
    background: Rectangle {
        radius: 10
        color: Theme.gold
        opacity: button.pressed ? 0.8 : 1
    }
}
