import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Vantry

// A collapsible entry: its title is a button that shows or hides the content below it (a click,
// Space, Return or Enter). It starts collapsed, and collapses again whenever its page is left,
// so a page always opens tidy.
ColumnLayout {
    id: disclosure
    required property string title
    property int titleSize: 13
    property bool expanded: false
    default property alias content: body.data
    spacing: 0
    Layout.fillWidth: true
    onVisibleChanged: if (!visible) expanded = false

    T.AbstractButton {
        id: header
        objectName: "disclosure-" + disclosure.title
        Layout.fillWidth: true
        implicitHeight: implicitContentHeight
        text: disclosure.title
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.Button
        Accessible.name: disclosure.title
        onClicked: disclosure.expanded = !disclosure.expanded
        Keys.onReturnPressed: disclosure.expanded = !disclosure.expanded
        Keys.onEnterPressed: disclosure.expanded = !disclosure.expanded
        HoverHandler { cursorShape: Qt.PointingHandCursor }
        contentItem: RowLayout {
            Text { text: disclosure.title; color: "white"; wrapMode: Text.Wrap; Layout.fillWidth: true; font { family: Theme.systemFont; pixelSize: disclosure.titleSize; weight: Font.Medium } }
            Symbol { name: "chevron.down"; color: Theme.muted; rotation: disclosure.expanded ? 0 : -90; font.pixelSize: 16
                Behavior on rotation { NumberAnimation { duration: 150; easing.type: Easing.InOutQuad } } }
        }
        FocusRing { control: header; controlRadius: 6 }
        // Read by assistive technology as a button that expands, and whether it is expanded.
        AccessibleExpansion { target: header; expanded: disclosure.expanded }
    }
    ColumnLayout {
        id: body
        visible: disclosure.expanded
        Layout.fillWidth: true
    }
}
