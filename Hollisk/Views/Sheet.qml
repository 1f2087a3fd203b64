import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T

// A modal sheet shown while a model flag is true; closing it (Escape included) clears the flag.
// Return and Enter press its default button, wherever the keyboard focus is inside it, as in an
// alert; a disabled default button is not pressed.
Popup {
    id: sheet
    required property bool shown
    property T.AbstractButton defaultButton: null
    signal dismissed()

    function pressDefault() {
        if (defaultButton && defaultButton.enabled && defaultButton.visible) defaultButton.clicked()
    }

    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    x: (parent.width - width) / 2
    y: Math.max(0, (parent.height - height) / 2)
    background: Rectangle { color: Theme.surface; radius: 12; border.color: Qt.rgba(1, 1, 1, 0.08) }
    T.Overlay.modal: Rectangle { color: Theme.modalDim }
    // What a sheet holds goes in here: one item, which gives the sheet its size.
    contentItem: FocusScope {
        focus: true
        implicitWidth: children.length > 0 ? children[0].implicitWidth : 0
        implicitHeight: children.length > 0 ? children[0].implicitHeight : 0
        Keys.onReturnPressed: sheet.pressDefault()
        Keys.onEnterPressed: sheet.pressDefault()
    }
    onShownChanged: shown ? open() : close()
    onClosed: if (shown) dismissed()
}
