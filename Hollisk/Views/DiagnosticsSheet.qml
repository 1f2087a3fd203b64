import QtQuick
import QtQuick.Layouts
import Vantry.Models

// The latest command's whole output, to read, select and copy.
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
            OutputText {
                id: rows
                objectName: "detailsText"
                anchors.fill: parent
                lines: sheet.libraryModel.command.outputLines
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
                onClicked: sheet.libraryModel.command.copyDetails()
            }
            QuietButton {
                objectName: "saveReportFromDiagnostics"
                text: "Save Report…"
                enabled: !sheet.libraryModel.busy
                onClicked: sheet.libraryModel.saveReport()
            }
            Item { Layout.fillWidth: true }
            GoldButton { id: doneButton; objectName: "done"; text: "Done"; onClicked: sheet.libraryModel.showDiagnostics = false }
        }
    }
}
