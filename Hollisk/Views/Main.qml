import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Window
import Vantry.Models

// The main window: menus, the root view, and the one modal alert (where the platform's own
// alerts don't take its place).
ApplicationWindow {
    id: window
    required property AppDelegate delegate

    width: 1140
    height: 850
    minimumWidth: 1020
    minimumHeight: 780
    title: "Vantry"
    color: Theme.windowBackground
    palette.window: Theme.windowBackground
    palette.windowText: "white"
    palette.button: Theme.sidebarBackground
    palette.buttonText: "white"
    palette.base: Theme.surface
    palette.text: "white"
    palette.highlight: Theme.gold
    palette.highlightedText: Qt.rgba(0.12, 0.10, 0.07, 1)

    // The menus: on the Mac in its menu bar; elsewhere behind the sidebar's menu button, with
    // the keyboard shortcut to quit. Text fields and a command's output copy and select on
    // their own.
    function copy() {
        const edit = window.activeFocusItem as TextEdit
        if (edit) edit.copy()
        const input = window.activeFocusItem as TextInput
        if (input) input.copy()
        const output = window.activeFocusItem as OutputText
        if (output) output.copy()
    }
    function selectAll() {
        const edit = window.activeFocusItem as TextEdit
        if (edit) edit.selectAll()
        const input = window.activeFocusItem as TextInput
        if (input) input.selectAll()
        const output = window.activeFocusItem as OutputText
        if (output) output.selectAll()
    }
    readonly property bool onMac: Qt.platform.os === "osx"
    readonly property bool macMenuBar: onMac
    Component.onCompleted: {
        // Centred once, at start, then left where the user puts it: no binding to follow a
        // resize. Shown only once placed.
        x = Screen.virtualX + Math.max(0, (Screen.width - width) / 2)
        y = Screen.virtualY + Math.max(0, (Screen.height - height) / 2)
        visible = true
        if (macMenuBar)
            Qt.createComponent("MacMenuBar.qml").createObject(window, { delegate: window.delegate, window: window })
    }
    Shortcut {
        enabled: !window.macMenuBar
        // Qt 6.4's qmllint does not resolve QtQuick's StandardKey (the running program does).
        sequences: [StandardKey.Quit] // qmllint disable unqualified
        onActivated: window.delegate.quit()
    }

    onClosing: (close) => close.accepted = window.delegate.windowShouldClose()

    // On a Mac the window moves when its background is dragged. Qt's view takes every click
    // itself, so AppKit never starts that move: a drag nothing above takes asks for it.
    Item {
        anchors.fill: parent
        DragHandler {
            enabled: window.onMac
            target: null
            onActiveChanged: if (active) window.startSystemMove()
        }
    }

    RootView {
        anchors.fill: parent
        appDelegate: window.delegate
        showsMenuButton: !window.macMenuBar
        libraryModel: window.delegate.model
        games: window.delegate.games
        footer: window.delegate.footer
    }

    Alert {
        id: alert
        objectName: "alert"
        onAnswered: (confirmed) => window.delegate.answer(confirmed)
    }
    Connections {
        target: window.delegate.alerts
        enabled: window.delegate.windowAlerts
        function onAlertRequested(prompt) { alert.show(prompt) }
    }
}
