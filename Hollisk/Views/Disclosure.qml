import QtQuick
import QtQuick.Layouts

// A collapsible entry: its title toggles the content below it. It starts collapsed, and
// collapses again whenever its page is left, so a page always opens tidy.
ColumnLayout {
    id: disclosure
    required property string title
    property int titleSize: 13
    property bool expanded: false
    default property alias content: body.data
    spacing: 0
    Layout.fillWidth: true
    onVisibleChanged: if (!visible) expanded = false

    MouseArea {
        objectName: "disclosure-" + disclosure.title
        Layout.fillWidth: true
        implicitHeight: header.implicitHeight
        cursorShape: Qt.PointingHandCursor
        onClicked: disclosure.expanded = !disclosure.expanded
        RowLayout {
            id: header
            anchors.left: parent.left
            anchors.right: parent.right
            Text { text: disclosure.title; color: "white"; wrapMode: Text.Wrap; Layout.fillWidth: true; font { family: Theme.systemFont; pixelSize: disclosure.titleSize; weight: Font.Medium } }
            Symbol { name: "chevron.down"; color: Theme.muted; rotation: disclosure.expanded ? 0 : -90; font.pixelSize: 16
                Behavior on rotation { NumberAnimation { duration: 150; easing.type: Easing.InOutQuad } } }
        }
    }
    ColumnLayout {
        id: body
        visible: disclosure.expanded
        Layout.fillWidth: true
    }
}
