pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vantry.Models

// The selected game's artwork card with its one main action.
Item {
    id: hero
    required property LibraryModel libraryModel
    readonly property LibraryModel model: libraryModel
    readonly property bool tall: model.stage === LibraryModel.Stage.Setup || model.playable

    Layout.fillWidth: true
    implicitHeight: tall ? 372 : 285

    Rectangle {
        id: shape
        anchors.fill: parent
        radius: 18
        color: Qt.rgba(0.045, 0.06, 0.085, 1)
        clip: true
        Image {
            anchors.fill: parent
            source: hero.model.artwork
            fillMode: Image.PreserveAspectCrop
            cache: false
            asynchronous: false
        }
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0.0; color: Qt.rgba(0, 0, 0, 0.03) }
                GradientStop { position: 0.5; color: Qt.rgba(0, 0, 0, 0.2) }
                GradientStop { position: 1.0; color: Qt.rgba(0.045, 0.06, 0.085, 0.98) }
            }
        }
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0.0; color: Qt.rgba(0, 0, 0, 0.27) }
                GradientStop { position: 1.0; color: "transparent" }
            }
        }
    }
    // Rounds the artwork's corners: a frame in the page's own colour whose inner edge is the
    // card's 18-point curve (works with every scene-graph backend, the software one included).
    Rectangle {
        readonly property real thickness: 12
        x: -thickness
        y: -thickness
        width: parent.width + 2 * thickness
        height: parent.height + 2 * thickness
        radius: 18 + thickness
        color: "transparent"
        border.width: thickness
        border.color: Theme.contentBackground
    }
    Rectangle {
        anchors.fill: parent
        radius: 18
        color: "transparent"
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.09)
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 28
        spacing: 0
        RowLayout {
            Layout.fillWidth: true
            Text {
                text: "IN YOUR LIBRARY"
                color: Qt.rgba(1, 1, 1, 0.65)
                font: Theme.eyebrow
            }
            Item { Layout.fillWidth: true }
            Rectangle {
                implicitWidth: badge.implicitWidth + 24
                implicitHeight: badge.implicitHeight + 16
                radius: height / 2
                color: Qt.rgba(0, 0, 0, 0.45)
                Row {
                    id: badge
                    anchors.centerIn: parent
                    spacing: 6
                    Rectangle {
                        width: 5; height: 5; radius: 2.5
                        color: hero.model.playable ? "#34c759" : Theme.gold
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        objectName: "status"
                        text: hero.model.status
                        color: "white"
                        font { family: Theme.systemFont; pixelSize: 10; weight: Font.Medium }
                    }
                }
            }
        }
        Item { Layout.fillHeight: true }
        Text {
            text: hero.model.profile.edition
            textFormat: Text.PlainText
            elide: Text.ElideRight
            Layout.fillWidth: true
            color: Theme.gold
            Layout.bottomMargin: 10
            font { family: Theme.systemFont; pixelSize: 10; weight: Font.Medium; letterSpacing: 2.4 }
        }
        Text {
            id: heroTitle
            objectName: "heroTitle"
            text: hero.model.profile.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            Layout.fillWidth: true
            color: "white"
            Layout.bottomMargin: 8
            font { family: Theme.serifFont; pixelSize: 39; weight: Font.DemiBold; letterSpacing: -0.8 }
            // A soft shadow without a blur effect, which the software renderer cannot draw:
            // faint copies on two rings around the title, about 8 points across, no offset.
            Repeater {
                model: 16
                Text {
                    required property int index
                    readonly property real angle: index * Math.PI / 4
                    readonly property real reach: index < 8 ? 2 : 4.5
                    z: -1
                    x: Math.cos(angle) * reach
                    y: Math.sin(angle) * reach
                    width: heroTitle.width
                    text: heroTitle.text
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font: heroTitle.font
                    color: Qt.rgba(0, 0, 0, 0.07)
                }
            }
        }
        Text {
            text: hero.model.profile.subtitle
            textFormat: Text.PlainText
            elide: Text.ElideRight
            Layout.fillWidth: true
            color: Qt.rgba(1, 1, 1, 0.67)
            Layout.bottomMargin: 23
            font: Theme.lead
        }
        // A positioner, not a layout: a layout kept the button's earlier width when the label
        // and the caption beside it changed in the same frame; a Row always takes the implicit one.
        Row {
            spacing: 18
            GoldButton {
                id: primaryButton
                objectName: "primary-action"
                text: hero.model.primaryTitle
                symbolName: hero.model.primaryIcon
                working: hero.model.busy || hero.model.launching
                enabled: !working
                onClicked: hero.model.primary()
            }
            // A setup download's progress, while the command works.
            Column {
                objectName: "setupProgress"
                anchors.verticalCenter: primaryButton.verticalCenter
                visible: hero.model.busy && hero.model.command.progressText !== ""
                spacing: 6
                Rectangle {
                    visible: hero.model.command.progress !== undefined
                    width: 180; height: 4; radius: 2
                    color: Qt.rgba(1, 1, 1, 0.18)
                    Rectangle {
                        objectName: "setupProgressBar"
                        width: parent.width * (hero.model.command.progress === undefined ? 0 : hero.model.command.progress)
                        height: parent.height; radius: 2
                        color: Theme.gold
                    }
                }
                Text {
                    objectName: "setupProgressText"
                    text: hero.model.command.progressText
                    textFormat: Text.PlainText
                    color: Qt.rgba(1, 1, 1, 0.7)
                    font: Theme.fine
                }
            }
            Text {
                anchors.verticalCenter: primaryButton.verticalCenter
                visible: !(hero.model.busy && hero.model.command.progressText !== "")
                         && (hero.model.stage === LibraryModel.Stage.Setup || hero.model.playable)
                text: hero.model.stage === LibraryModel.Stage.Setup ? "One-time setup\nYour own Steam account"
                                                   : "STRATEGY   ·   MULTIPLAYER"
                color: Qt.rgba(1, 1, 1, hero.model.stage === LibraryModel.Stage.Setup ? 0.55 : 0.5)
                lineHeight: 1.3
                font {
                    family: Theme.systemFont
                    pixelSize: hero.model.stage === LibraryModel.Stage.Setup ? 10 : 9
                    weight: hero.model.stage === LibraryModel.Stage.Setup ? Font.Normal : Font.Medium
                    letterSpacing: hero.model.stage === LibraryModel.Stage.Setup ? 0 : 1
                }
            }
        }
    }
}
