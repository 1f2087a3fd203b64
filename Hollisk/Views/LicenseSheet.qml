import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Vantry.Models

// Asks for agreement to the graphics component licence before the first setup.
Sheet {
    id: sheet
    required property LibraryModel libraryModel
    property string document: ""

    objectName: "licenseSheet"
    shown: libraryModel.showLicense
    onDismissed: libraryModel.showLicense = false
    onAboutToShow: document = libraryModel.licenseDocument()
    width: 650
    padding: 30

    defaultButton: agreeButton

    ColumnLayout {
        anchors.fill: parent
        spacing: 18
        Row {
            spacing: 10
            Symbol { name: "sparkles"; color: Theme.gold; font.pixelSize: 22 }
            Text { text: "Let's prepare your Mac."; color: "white"; font { family: Theme.systemFont; pixelSize: 23; weight: Font.DemiBold } }
        }
        Text {
            text: "We'll download Steam and the components needed to run your game. You only need to do this once."
            color: Theme.muted; wrapMode: Text.Wrap; lineHeight: 1.3; Layout.fillWidth: true
            font: Theme.lead
        }
        Text {
            text: "Apple's graphics component license limits use to developing, testing or evaluating games on Apple hardware. Please review it before continuing."
            color: Theme.muted; wrapMode: Text.Wrap; lineHeight: 1.25; Layout.fillWidth: true
            font: Theme.body
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 270
            radius: 10
            color: Qt.rgba(0, 0, 0, 0.25)
            clip: true
            ScrollView {
                anchors.fill: parent
                TextArea {
                    id: licenseText
                    objectName: "licenseText"
                    readOnly: true
                    selectByMouse: true
                    wrapMode: Text.Wrap
                    padding: 12
                    color: "white"
                    background: null
                    textFormat: sheet.document !== "" ? TextEdit.RichText : TextEdit.PlainText
                    text: sheet.document !== "" ? sheet.document : "The license could not be opened. Please reinstall Vantry."
                    font: Theme.body
                }
            }
            // Inside the box, which clips what lies outside its rounded corners.
            FocusRing { control: licenseText; controlRadius: 7; anchors.margins: 1 }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.buttonGap
            Text { text: "A few minutes · Internet connection required"; color: Theme.muted; font: Theme.caption }
            Item { Layout.fillWidth: true }
            QuietButton { text: "Not now"; onClicked: sheet.libraryModel.showLicense = false }
            GoldButton {
                id: agreeButton
                objectName: "agree"
                text: "Agree & set up Steam"
                // Only a licence that was read can be agreed to.
                enabled: sheet.document !== ""
                onClicked: sheet.libraryModel.agree()
            }
        }
    }
}
