import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Window

// The main window: menus, the root view, and the one modal alert.
ApplicationWindow {
    id: window
    required property var delegate

    width: 1140
    height: 850
    minimumWidth: 1020
    minimumHeight: 780
    x: (Screen.width - width) / 2
    y: (Screen.height - height) / 2
    title: "Vantry"
    color: Theme.windowBackground
    visible: true
    palette.window: Theme.windowBackground
    palette.windowText: "white"
    palette.button: Theme.sidebarBackground
    palette.buttonText: "white"
    palette.base: Theme.surface
    palette.text: "white"
    palette.highlight: Theme.gold
    palette.highlightedText: Qt.rgba(0.12, 0.10, 0.07, 1)

    menuBar: MenuBar {
        Menu {
            title: "Vantry"
            Action { text: "About Vantry"; onTriggered: window.delegate.about() }
            Action {
                objectName: "checkForUpdatesAction"
                text: "Check for Updates…"
                onTriggered: if (window.delegate.model.updates) window.delegate.model.updates.check()
            }
            MenuSeparator {}
            Action { text: "Quit Vantry"; shortcut: StandardKey.Quit; onTriggered: window.delegate.quit() }
        }
        Menu {
            title: "Edit"
            Action {
                text: "Copy"
                shortcut: StandardKey.Copy
                onTriggered: if (window.activeFocusItem && window.activeFocusItem.copy) window.activeFocusItem.copy()
            }
            Action {
                text: "Select All"
                shortcut: StandardKey.SelectAll
                onTriggered: if (window.activeFocusItem && window.activeFocusItem.selectAll) window.activeFocusItem.selectAll()
            }
        }
    }

    onClosing: (close) => close.accepted = window.delegate.windowShouldClose()

    RootView {
        anchors.fill: parent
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
        function onAlertRequested(message, informative, confirmText, cancelText, confirmIsDefault, destructive) {
            alert.show(message, informative, confirmText, cancelText, confirmIsDefault, destructive)
        }
    }
}
