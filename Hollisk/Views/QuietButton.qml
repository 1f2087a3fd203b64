import QtQuick
import QtQuick.Templates as T

// The subdued button for secondary actions.
T.Button {
    id: button
    // Read out as it reads.
    Accessible.name: text
    implicitWidth: leftPadding + contentItem.implicitWidth + rightPadding
    implicitHeight: 40
    leftPadding: 16
    rightPadding: 16
    font: Theme.emphasis
    opacity: enabled ? 1 : 0.5
    contentItem: Text {
        text: button.text
        font: button.font
        color: Qt.rgba(1, 1, 1, 0.88)
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: Text.AlignHCenter
    }
    background: Rectangle {
        radius: 9
        color: Qt.rgba(1, 1, 1, button.pressed ? 0.12 : 0.065)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.1)
    }
    FocusRing { control: button; controlRadius: 9 }
}
