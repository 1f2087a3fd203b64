import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import QtQuick.Window
import Vantry.Models

// The window's one view tree: sidebar, separator, and the centred content column.
Item {
    id: root
    required property AppDelegate appDelegate
    required property bool showsMenuButton
    required property LibraryModel libraryModel
    required property var games
    required property string footer

    // Brings an item of the page into view, with a little room around it: the control the
    // keyboard moved to, a result that just came. Nothing moves when it is already in view.
    function reveal(item) {
        const flick = content.contentItem
        let inPage = false
        for (let p = item; p; p = p.parent)
            if (p === flick.contentItem) { inPage = true; break }
        if (!inPage || !item.visible) return
        const room = 16
        const top = item.mapToItem(flick.contentItem, 0, 0).y - room
        const bottom = top + item.height + 2 * room
        const last = Math.max(0, flick.contentHeight - flick.height)
        if (top < flick.contentY) flick.contentY = Math.max(0, top)
        else if (bottom > flick.contentY + flick.height) flick.contentY = Math.min(last, bottom - flick.height)
    }
    // "Get help" on an error card: the Help page, with the same error in view on it.
    property bool helpRevealsError: false
    function helpWithError() {
        helpRevealsError = true
        libraryModel.page = LibraryModel.Page.Help
    }
    readonly property Item focusedItem: Window.activeFocusItem
    onFocusedItemChanged: if ((focusedItem as T.Control)?.visualFocus) reveal(focusedItem)

    RowLayout {
        anchors.fill: parent
        spacing: 0
        Sidebar {
            objectName: "sidebar"
            appDelegate: root.appDelegate
            showsMenuButton: root.showsMenuButton
            libraryModel: root.libraryModel
            games: root.games
            footer: root.footer
            Layout.fillHeight: true
            Layout.preferredWidth: 180
        }
        Rectangle {
            Layout.fillHeight: true
            Layout.preferredWidth: 1
            color: Qt.rgba(1, 1, 1, 0.06)
        }
        ScrollView {
            id: content
            Layout.fillHeight: true
            Layout.fillWidth: true
            contentWidth: availableWidth
            background: Rectangle { color: Theme.contentBackground }
            Item {
                width: content.availableWidth
                implicitHeight: column.implicitHeight + 56 + 32
                ColumnLayout {
                    id: column
                    objectName: "contentColumn"
                    // The new page fades in with the sidebar's highlight.
                    NumberAnimation on opacity {
                        id: pageFade
                        from: 0; to: 1
                        duration: 150
                        easing.type: Easing.InOutQuad
                        running: false
                    }
                    // Each page opens at its top, whatever the last one was scrolled to.
                    Connections {
                        target: root.libraryModel
                        function onPageChanged() {
                            pageFade.restart()
                            const flick = content.contentItem as Flickable
                            flick.contentY = 0
                            if (root.helpRevealsError && root.libraryModel.page === LibraryModel.Page.Help)
                                helpPage.errorCard.revealSoon()
                            root.helpRevealsError = false
                        }
                    }
                    // At most 1100 wide with its padding, centred on a wide window.
                    width: Math.min(1100, parent.width) - 64
                    x: (parent.width - Math.min(1100, parent.width)) / 2 + 32
                    y: 56
                    spacing: 24
                    LibraryPage {
                        objectName: "libraryPage"
                        visible: root.libraryModel.page === LibraryModel.Page.Library
                        libraryModel: root.libraryModel
                        gameCount: root.games.length
                        Layout.fillWidth: true
                    }
                    HelpPage {
                        id: helpPage
                        objectName: "helpPage"
                        visible: root.libraryModel.page === LibraryModel.Page.Help
                        libraryModel: root.libraryModel
                        Layout.fillWidth: true
                    }
                    SettingsPage {
                        objectName: "settingsPage"
                        visible: root.libraryModel.page === LibraryModel.Page.Settings
                        libraryModel: root.libraryModel
                        Layout.fillWidth: true
                    }
                }
            }
        }
    }

    LicenseSheet { libraryModel: root.libraryModel }
    DiagnosticsSheet { libraryModel: root.libraryModel }
}
