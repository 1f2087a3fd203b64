import QtQuick
import QtQuick.Templates as T

// The keyboard focus ring of every control: gold, just outside the control's own shape, and
// drawn only for focus that came from the keyboard (Tab, Backtab, a shortcut), never after a
// click (a control's visualFocus, for text areas too). It fills its parent: the control, or the
// part of it that has the shape.
Rectangle {
    required property Item control // a control or a text area: both say why they have focus
    property real controlRadius: 0
    readonly property int focusReason: (control as T.Control)?.focusReason
                                       ?? (control as T.TextArea)?.focusReason ?? Qt.OtherFocusReason

    objectName: "focusRing"
    visible: control.activeFocus && (focusReason === Qt.TabFocusReason ||
                                     focusReason === Qt.BacktabFocusReason ||
                                     focusReason === Qt.ShortcutFocusReason)
    anchors.fill: parent
    anchors.margins: -3
    radius: controlRadius + 3
    z: 1
    color: "transparent"
    border.width: 2
    border.color: Qt.rgba(0.91, 0.74, 0.43, 0.7)
}
