pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import QtQuick.Layouts
import Vantry.Models

// The three-step guide shown until the game can be played.
Rectangle {
    id: guide
    required property LibraryModel libraryModel
    readonly property LibraryModel model: libraryModel
    readonly property int stage: model.stage

    Layout.fillWidth: true
    implicitHeight: content.implicitHeight + 46
    radius: 14
    color: Theme.surface
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.06)

    // A Column, not a layout: hidden stage parts then take no room at all.
    Column {
        id: content
        x: 23
        y: 23
        width: parent.width - 46
        spacing: 20
        RowLayout {
            width: parent.width
            Text {
                text: guide.stage === LibraryModel.Stage.Setup ? "A few steps, then you're in." : "Let's get you playing."
                color: "white"
                font: Theme.cardTitle
            }
            Item { Layout.fillWidth: true }
            Text {
                objectName: "stepLabel"
                text: "STEP " + (guide.model.step + 1) + " OF 3"
                color: Theme.gold
                font { family: Theme.systemFont; pixelSize: 9; weight: Font.DemiBold; letterSpacing: 1.1 }
            }
        }
        RowLayout {
            spacing: 18
            width: parent.width
            Repeater {
                model: [
                    ["Prepare your Mac", "We'll install Steam and the components your game needs."],
                    ["Sign in to Steam", "Use your own account in the Steam window."],
                    ["Install & play", "Download your game with Steam. Play from here next time."]
                ]
                delegate: StepItem {
                    required property var modelData
                    step: guide.model.step
                    title: modelData[0]
                    text: modelData[1]
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignTop
                }
            }
        }
        Rectangle {
            visible: guide.stage === LibraryModel.Stage.SignIn || guide.stage === LibraryModel.Stage.Install || guide.stage === LibraryModel.Stage.Downloading
            width: parent.width
            height: 1
            color: Qt.rgba(1, 1, 1, 0.04)
        }
        ColumnLayout {
            visible: guide.stage === LibraryModel.Stage.SignIn
            spacing: 12
            width: parent.width
            RowLayout {
                spacing: 20
                Layout.fillWidth: true
                ColumnLayout {
                    spacing: 6
                    Layout.fillWidth: true
                    Text {
                        text: "Sign in in the Steam window"
                        color: "white"
                        font: Theme.strong
                    }
                    Text {
                        text: "Use your Steam username and password or Steam's QR code. Complete Steam Guard if asked, then return here."
                        color: Theme.muted
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                        font: Theme.body
                    }
                }
                QuietButton {
                    objectName: "signedIn"
                    text: "I'm signed in"
                    enabled: !guide.model.busy
                    onClicked: guide.model.confirmSignIn()
                }
            }
            LinkButton {
                text: "I can't see the Steam window"
                onClicked: guide.model.notice = "The first Steam update can take a few minutes. Check the Dock for Steam. If it still doesn't appear, choose Open Steam again or visit Help."
            }
        }
        RowLayout {
            visible: guide.stage === LibraryModel.Stage.Install || guide.stage === LibraryModel.Stage.Downloading
            width: parent.width
            spacing: 10
            Symbol { name: "arrow.down.circle"; color: Theme.gold; font.pixelSize: 16; Layout.alignment: Qt.AlignTop }
            ColumnLayout {
                spacing: 7
                Layout.fillWidth: true
                Text {
                    text: guide.stage === LibraryModel.Stage.Downloading ? "Steam is downloading your game" : "Install your own copy through Steam"
                    color: "white"
                    font: Theme.strong
                }
                Text {
                    text: guide.stage === LibraryModel.Stage.Downloading
                          ? "Keep Steam open while your game downloads. You can check progress in Steam’s Downloads tab. This page updates when the game is ready."
                          : "Choose Install in Steam and keep the suggested folder. Leave Steam open; this page will update when the game is ready."
                    color: Theme.muted
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                    font: Theme.body
                }
                // The empty track is outlined at 3:1 against the card, so the bar is there to
                // see at 0 % too; its dark inside keeps the gold part plain.
                T.ProgressBar {
                    id: downloadBar
                    objectName: "downloadBar"
                    visible: guide.model.download !== undefined
                    value: guide.model.download !== undefined ? guide.model.download : 0
                    Layout.fillWidth: true
                    implicitHeight: 8
                    background: Rectangle {
                        objectName: "downloadTrack"
                        radius: 4
                        color: Qt.rgba(0, 0, 0, 0.25)
                        border.width: 1
                        border.color: Qt.rgba(Theme.muted.r, Theme.muted.g, Theme.muted.b, 0.6)
                    }
                    contentItem: Item {
                        Rectangle {
                            width: downloadBar.visualPosition * parent.width
                            height: parent.height
                            radius: 4
                            color: Theme.gold
                        }
                    }
                }
                Text {
                    objectName: "downloadText"
                    visible: guide.model.download !== undefined
                    text: Math.trunc((guide.model.download || 0) * 100) + "% downloaded · Steam may still need to unpack or verify files"
                    color: Theme.muted
                    font: Theme.fine
                }
            }
        }
        LinkButton {
            objectName: "notSignedIn"
            visible: guide.stage === LibraryModel.Stage.Install
            text: "Not signed in yet? Open Steam"
            enabled: !guide.model.busy
            onClicked: guide.model.openSteam()
        }
    }
}
