import QtQuick
import QtQuick.Templates as T

// The filled accent button for the one main action of a screen, with an optional leading
// symbol. While `working` it shows a black spinner in place of the symbol and keeps its gold and
// its label: a working label is read for minutes, so it is not dimmed like a disabled button.
T.Button {
    id: button
    property string symbolName: ""
    property bool working: false
    readonly property color labelColor: Qt.rgba(0.12, 0.10, 0.07, 1)

    // Read out as it reads: the label, whatever the object's identifier.
    Accessible.name: text
    implicitWidth: leftPadding + contentItem.implicitWidth + rightPadding
    implicitHeight: 46
    leftPadding: 23
    rightPadding: 23
    font.family: Theme.systemFont
    font.pixelSize: 14
    font.weight: Font.DemiBold
    scale: pressed ? 0.985 : 1
    opacity: enabled || working ? 1 : 0.5
    contentItem: Row {
        spacing: 11
        Spinner {
            objectName: "spinner"
            visible: button.working
            color: "black"
            anchors.verticalCenter: parent.verticalCenter
        }
        Symbol {
            visible: !button.working && button.symbolName !== ""
            name: button.symbolName
            color: button.labelColor
            font.pixelSize: 16
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            objectName: "label"
            text: button.text
            textFormat: Text.PlainText
            font: button.font
            color: button.labelColor
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    background: Rectangle {
        radius: 10
        color: Theme.gold
        opacity: button.pressed ? 0.8 : 1
    }
    FocusRing { control: button; controlRadius: 10 }
}
