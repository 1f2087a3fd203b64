import QtQuick
import QtQuick.Templates as T

// A button of the alert. The default button is the prominent one; a button that ends something
// the user may lose has a look of its own and is never the prominent one.
T.Button {
    id: button
    property bool prominent: false
    property bool destructive: false
    readonly property color destructiveRed: "#ff6961"
    // Read out as it reads.
    Accessible.name: text

    implicitWidth: Math.max(84, leftPadding + contentItem.implicitWidth + rightPadding)
    implicitHeight: 34
    leftPadding: 16
    rightPadding: 16
    font { family: Theme.systemFont; pixelSize: 13; weight: prominent ? Font.DemiBold : Font.Medium }
    scale: pressed ? 0.985 : 1
    contentItem: Text {
        text: button.text
        font: button.font
        color: button.prominent ? Qt.rgba(0.12, 0.10, 0.07, 1)
             : button.destructive ? button.destructiveRed : Qt.rgba(1, 1, 1, 0.88)
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: Text.AlignHCenter
    }
    background: Rectangle {
        radius: 8
        color: button.prominent ? Theme.gold
             : button.destructive ? Qt.rgba(1, 0.41, 0.38, button.pressed ? 0.22 : 0.12)
             : Qt.rgba(1, 1, 1, button.pressed ? 0.12 : 0.065)
        border.width: button.prominent ? 0 : 1
        border.color: button.destructive ? Qt.rgba(1, 0.41, 0.38, 0.35) : Qt.rgba(1, 1, 1, 0.1)
        opacity: button.prominent && button.pressed ? 0.8 : 1
    }
    FocusRing { control: button; controlRadius: 8 }
}
