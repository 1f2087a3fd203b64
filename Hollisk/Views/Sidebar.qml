pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Vantry.Models

// The fixed sidebar: brand, navigation, and the footer with the version.
Rectangle {
    id: sidebar
    required property AppDelegate appDelegate
    required property bool showsMenuButton
    required property LibraryModel libraryModel
    required property var games
    required property string footer

    implicitWidth: 180
    color: Theme.sidebarBackground

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        anchors.topMargin: 66
        anchors.bottomMargin: 27
        spacing: 0

        RowLayout {
            spacing: 10
            Layout.fillWidth: true
            Layout.bottomMargin: 38
            Symbol { name: "gamecontroller.fill"; font.pixelSize: 22; color: Theme.gold }
            Text {
                text: "Vantry"
                color: "white"
                Layout.fillWidth: true
                font { family: Theme.systemFont; pixelSize: 16; weight: Font.DemiBold }
            }
            // The application's menu where there is no menu bar of the system's to hold it.
            SymbolButton {
                objectName: "menuButton"
                visible: sidebar.showsMenuButton
                symbolName: "ellipsis.circle"
                implicitWidth: 22
                implicitHeight: 22
                Accessible.name: "Vantry menu"
                onClicked: appMenu.popup(this, 0, height + 4)
                Menu {
                    id: appMenu
                    objectName: "appMenu"
                    // In the window's colours: the highlighted item is dark text on gold, as the
                    // gold buttons are (the default style's near-white bar hid the white text).
                    background: Rectangle {
                        implicitWidth: 200
                        color: Theme.surface
                        radius: 8
                        border.color: Qt.rgba(1, 1, 1, 0.1)
                    }
                    delegate: MenuItem {
                        id: menuItem
                        objectName: "menuItem-" + text
                        implicitHeight: 30
                        leftPadding: 12
                        rightPadding: 12
                        contentItem: Text {
                            text: menuItem.text
                            color: menuItem.highlighted ? Qt.rgba(0.12, 0.10, 0.07, 1) : "white"
                            opacity: menuItem.enabled ? 1 : 0.4
                            verticalAlignment: Text.AlignVCenter
                            font: Theme.lead
                        }
                        background: Rectangle {
                            x: 4
                            width: menuItem.width - 8
                            height: menuItem.height
                            radius: 5
                            color: menuItem.highlighted ? Theme.gold : "transparent"
                        }
                    }
                    Action { text: "About Vantry"; onTriggered: sidebar.appDelegate.about() }
                    Action {
                        objectName: "checkForUpdatesAction"
                        text: "Check for Updates…"
                        enabled: sidebar.libraryModel.updates !== null
                        onTriggered: sidebar.libraryModel.updates.check()
                    }
                    MenuSeparator {}
                    Action { text: "Quit Vantry"; onTriggered: sidebar.appDelegate.quit() }
                }
            }
        }
        Text {
            text: "YOUR SPACE"
            color: Theme.muted
            Layout.leftMargin: 12
            Layout.bottomMargin: 13
            font: Theme.eyebrow
        }
        NavItem {
            libraryModel: sidebar.libraryModel
            page: LibraryModel.Page.Library
            title: "Library"
            symbolName: "square.grid.2x2.fill"
            Layout.fillWidth: true
        }
        Repeater {
            // Rows for each game, shown only when the catalog holds more than one.
            model: sidebar.games.length > 1 ? sidebar.games : []
            delegate: T.Button {
                id: row
                required property var modelData
                objectName: "game-" + modelData.id
                text: modelData.title
                Accessible.name: text
                padding: 12
                implicitWidth: implicitContentWidth + leftPadding + rightPadding
                implicitHeight: implicitContentHeight + topPadding + bottomPadding
                Layout.fillWidth: true
                enabled: !sidebar.libraryModel.busy
                onClicked: {
                    sidebar.libraryModel.selectGame(row.modelData.id)
                    sidebar.libraryModel.page = LibraryModel.Page.Library
                }
                contentItem: Text {
                    text: row.text
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Theme.muted
                    font: Theme.body
                }
                FocusRing { control: row; controlRadius: 6 }
            }
        }
        Item { Layout.fillHeight: true }
        ColumnLayout {
            spacing: 5
            Layout.fillWidth: true
            NavItem { libraryModel: sidebar.libraryModel; page: LibraryModel.Page.Help; title: "Help"; symbolName: "questionmark.circle"; Layout.fillWidth: true }
            NavItem { libraryModel: sidebar.libraryModel; page: LibraryModel.Page.Settings; title: "Settings"; symbolName: "slider.horizontal.3"; Layout.fillWidth: true }
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.topMargin: 20
            Layout.bottomMargin: 20
            implicitHeight: 1
            color: Qt.rgba(1, 1, 1, 0.05)
        }
        Row {
            spacing: 7
            Rectangle { width: 5; height: 5; radius: 2.5; color: Theme.gold; anchors.verticalCenter: parent.verticalCenter }
            Text {
                text: "Made for your Mac"
                color: Theme.muted
                font: Theme.caption
            }
        }
        Text {
            objectName: "footer"
            text: sidebar.footer
            color: Theme.muted
            opacity: 0.5
            Layout.topMargin: 9
            font { family: Theme.systemFont; pixelSize: 8; weight: Font.Medium; letterSpacing: 1.3 }
        }
    }
}
