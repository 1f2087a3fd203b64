import QtQuick
import QtQuick.Templates as T

// An on/off switch in the window's own style: a gold track when on, the surface's when off, a
// light knob; dimmed when disabled; a gold ring while it has keyboard focus (Space toggles).
T.Switch {
    id: toggle
    implicitWidth: 38
    implicitHeight: 22
    focusPolicy: Qt.StrongFocus
    opacity: enabled ? 1 : 0.4

    indicator: Rectangle {
        objectName: "track"
        width: 38
        height: 22
        radius: 11
        color: toggle.checked ? Theme.gold : Qt.lighter(Theme.surface, 1.9)
        border.width: 1
        border.color: toggle.checked ? Qt.rgba(0, 0, 0, 0.15) : Qt.rgba(1, 1, 1, 0.12)
        Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.InOutQuad } }

        Rectangle {
            objectName: "knob"
            width: 18
            height: 18
            radius: 9
            y: 2
            x: toggle.checked ? parent.width - width - 2 : 2
            color: toggle.enabled ? "#f5f5f7" : "#b8b8bd"
            border.width: 1
            border.color: Qt.rgba(0, 0, 0, 0.12)
            Behavior on x { NumberAnimation { duration: 150; easing.type: Easing.InOutQuad } }
        }
        FocusRing { control: toggle; controlRadius: 11 }
    }
}
