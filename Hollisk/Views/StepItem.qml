import QtQuick
import QtQuick.Layouts

// One of the three setup steps: finished, current, or still to come.
RowLayout {
    id: item
    required property int index
    required property int step
    required property string title
    required property string text
    spacing: 10

    Rectangle {
        objectName: "stepCircle" + item.index
        Layout.alignment: Qt.AlignTop
        width: 26; height: 26; radius: 13
        color: item.index <= item.step ? Qt.rgba(0.91, 0.74, 0.43, 0.12) : Qt.rgba(1, 1, 1, 0.04)
        Symbol {
            anchors.centerIn: parent
            visible: item.index < item.step
            name: "checkmark"
            color: Theme.gold
            font.pixelSize: 13
        }
        Text {
            objectName: "stepNumber" + item.index
            anchors.centerIn: parent
            visible: item.index >= item.step
            text: item.index + 1
            color: item.index === item.step ? Theme.gold : Theme.muted
            font { family: Theme.systemFont; pixelSize: 11; weight: Font.DemiBold }
        }
    }
    ColumnLayout {
        spacing: 7
        Layout.fillWidth: true
        Text {
            text: item.title
            color: item.index <= item.step ? "white" : Theme.muted
            font { family: Theme.systemFont; pixelSize: 12; weight: Font.DemiBold }
        }
        Text {
            text: item.text
            color: Theme.muted
            wrapMode: Text.Wrap
            lineHeight: 1.25
            Layout.fillWidth: true
            font: Theme.caption
        }
    }
}
