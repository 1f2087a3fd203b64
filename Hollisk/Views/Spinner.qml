pragma ComponentBehavior: Bound
import QtQuick

// A small activity indicator of twelve strokes in one colour: readable on any background, and
// drawn with plain rectangles so every scene-graph backend shows it.
Item {
    id: spinner
    property color color: "white"
    property bool running: visible
    implicitWidth: 16
    implicitHeight: 16

    Repeater {
        model: 12
        Rectangle {
            id: stroke
            required property int index
            x: (spinner.width - width) / 2
            y: 0
            width: 2
            height: spinner.height * 0.28
            radius: 1
            color: spinner.color
            opacity: 0.25 + 0.75 * index / 11
            transform: Rotation {
                origin.x: 1
                origin.y: spinner.height / 2
                angle: stroke.index * 30
            }
        }
    }
    // Turns in steps of one stroke, like the system's indicator.
    property int phase: 0
    rotation: phase * 30
    Timer {
        interval: 80
        repeat: true
        running: spinner.running
        onTriggered: spinner.phase = (spinner.phase + 1) % 12
    }
}
