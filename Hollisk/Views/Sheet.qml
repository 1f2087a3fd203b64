import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T

// A modal sheet shown while a model flag is true; closing it (Escape included) clears the flag.
Popup {
    id: sheet
    required property bool shown
    signal dismissed()

    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    x: (parent.width - width) / 2
    y: Math.max(0, (parent.height - height) / 2)
    background: Rectangle { color: Theme.surface; radius: 12; border.color: Qt.rgba(1, 1, 1, 0.08) }
    T.Overlay.modal: Rectangle { color: Theme.modalDim }
    onShownChanged: shown ? open() : close()
    onClosed: if (shown) dismissed()
}
