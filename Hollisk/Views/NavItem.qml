import QtQuick
import QtQuick.Templates as T
import Vantry.Models

// One navigation item of the sidebar: selected while the model shows its page.
T.Button {
    id: item
    required property LibraryModel libraryModel
    required property int page // a LibraryModel.Page
    required property string title
    required property string symbolName
    readonly property bool selected: item.libraryModel.page === item.page

    objectName: "nav-" + title
    Accessible.name: title
    implicitHeight: 42
    leftPadding: 12
    rightPadding: 12
    font: Theme.emphasis
    onClicked: item.libraryModel.page = item.page

    contentItem: Row {
        spacing: 10
        property color tint: item.selected ? Theme.gold : Theme.muted
        Behavior on tint { ColorAnimation { duration: 150; easing.type: Easing.InOutQuad } }
        Symbol {
            name: item.symbolName
            width: 17
            horizontalAlignment: Text.AlignHCenter
            anchors.verticalCenter: parent.verticalCenter
            color: parent.tint
            font.pixelSize: 15
        }
        Text {
            text: item.title
            font: item.font
            color: parent.tint
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    background: Rectangle {
        radius: 9
        color: Qt.rgba(0.91, 0.74, 0.43, item.selected ? 0.1 : 0)
        Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.InOutQuad } }
        Rectangle {
            objectName: "selectionDot"
            width: 5; height: 5; radius: 2.5
            color: Theme.gold
            opacity: item.selected ? 1 : 0
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    FocusRing { control: item; controlRadius: 9 }
}
