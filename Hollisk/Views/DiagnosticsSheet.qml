import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Vantry.Models

// The latest command's whole output, to read and copy. A list of rows, not one text: only the
// rows on screen are laid out and drawn, so a command that floods its output never freezes
// the window, and the view keeps to the end while it is there.
Sheet {
    id: sheet
    required property LibraryModel libraryModel

    objectName: "diagnosticsSheet"
    shown: libraryModel.showDiagnostics
    onDismissed: libraryModel.showDiagnostics = false
    width: 640
    padding: 28

    defaultButton: doneButton

    ColumnLayout {
        anchors.fill: parent
        spacing: 18
        Text { objectName: "detailsHeading"; text: "Details for troubleshooting"; color: "white"; font { family: Theme.systemFont; pixelSize: 22; weight: Font.DemiBold } }
        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: 340
            ListView {
                id: rows
                objectName: "detailsRows"
                anchors.fill: parent
                clip: true
                model: sheet.libraryModel.outputLines
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar { }
                // Follows new output while the end is in view.
                property bool following: true
                onMovementEnded: following = atYEnd
                // Qt 6.4's qmllint takes Qt.callLater for a property (it is a method).
                onCountChanged: if (following) Qt.callLater(rows.positionViewAtEnd) // qmllint disable type
                delegate: Text {
                    required property string line
                    width: ListView.view.width - 12
                    text: line
                    textFormat: Text.PlainText
                    wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                    color: "white"
                    font: Theme.monospaced
                }
            }
            Text {
                objectName: "detailsPlaceholder"
                visible: rows.count === 0
                text: "No diagnostic details available."
                color: Theme.muted
                font: Theme.monospaced
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.buttonGap
            QuietButton { text: "Open log folder"; onClicked: sheet.libraryModel.logs() }
            QuietButton {
                objectName: "copyDetails"
                text: "Copy All"
                enabled: rows.count > 0
                onClicked: sheet.libraryModel.copyDetails()
            }
            QuietButton {
                objectName: "saveReportFromDiagnostics"
                text: "Save Report…"
                enabled: !sheet.libraryModel.busy
                onClicked: sheet.libraryModel.launch("report")
            }
            Item { Layout.fillWidth: true }
            // As tall as the buttons beside it.
            GoldButton { id: doneButton; objectName: "done"; text: "Done"; implicitHeight: 40; onClicked: sheet.libraryModel.showDiagnostics = false }
        }
    }
}
