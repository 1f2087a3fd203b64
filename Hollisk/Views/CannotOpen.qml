import QtQuick
import QtQuick.Window

// Shown instead of the main window when the game catalog cannot be loaded.
Window {
    id: window
    required property string reason
    width: 440
    height: 240
    visible: true
    title: "Vantry"
    color: Theme.windowBackground
    Alert {
        id: alert
        objectName: "alert"
        onAnswered: Qt.exit(1)
    }
    Component.onCompleted: alert.show({ message: "Vantry couldn't open", informative: window.reason, confirm: "OK", cancel: "" })
}
