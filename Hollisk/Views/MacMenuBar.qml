import QtQuick
import Qt.labs.platform as Platform
import Vantry.Models

// The menus in the Mac's own menu bar at the top of the screen; its `window` is the main one.
// Qt 6.4's qmllint does not resolve QtQuick's StandardKey (the running program does): its
// shortcuts are left out of that one check.
Platform.MenuBar {
    id: bar
    required property AppDelegate delegate

    Platform.Menu {
        title: "Vantry"
        Platform.MenuItem {
            text: "About Vantry"
            role: Platform.MenuItem.AboutRole
            onTriggered: bar.delegate.about()
        }
        Platform.MenuItem {
            text: "Check for Updates…"
            // Always on, as Mac menus have it: the updater answers a check it cannot make now
            // (one under way, an update installing, a game running) itself.
            onTriggered: bar.delegate.model.updates?.check()
        }
        Platform.MenuSeparator {}
        Platform.MenuItem {
            text: "Quit Vantry"
            role: Platform.MenuItem.QuitRole
            shortcut: StandardKey.Quit // qmllint disable unqualified
            onTriggered: bar.delegate.quit()
        }
    }
    Platform.Menu {
        title: "Edit"
        Platform.MenuItem {
            text: "Copy"
            shortcut: StandardKey.Copy // qmllint disable unqualified
            onTriggered: (bar.window as Main).copy()
        }
        Platform.MenuItem {
            text: "Select All"
            shortcut: StandardKey.SelectAll // qmllint disable unqualified
            onTriggered: (bar.window as Main).selectAll()
        }
    }
}
