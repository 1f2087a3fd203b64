import QtQuick

// The keyboard focus ring of every control: gold, just outside the control's own shape, and
// drawn only for focus that came from the keyboard (Tab, Backtab, a shortcut), never after a
// click (a control's visualFocus, for text areas too). It fills its parent: the control, or the
// part of it that has the shape.
Rectangle {
    required property Item control
    property real controlRadius: 0

    objectName: "focusRing"
    visible: control.activeFocus && (control.focusReason === Qt.TabFocusReason ||
                                     control.focusReason === Qt.BacktabFocusReason ||
                                     control.focusReason === Qt.ShortcutFocusReason)
    anchors.fill: parent
    anchors.margins: -3
    radius: controlRadius + 3
    z: 1
    color: "transparent"
    border.width: 2
    border.color: Qt.rgba(0.91, 0.74, 0.43, 0.7)
}
