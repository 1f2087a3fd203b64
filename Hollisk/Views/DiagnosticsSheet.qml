import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts

// The latest command's whole output, to read and copy.
Sheet {
    id: sheet
    required property var libraryModel

    objectName: "diagnosticsSheet"
    shown: libraryModel.showDiagnostics
    onDismissed: libraryModel.showDiagnostics = false
    width: 640
    padding: 28

    contentItem: ColumnLayout {
        spacing: 18
        Text { text: "Details for troubleshooting"; color: "white"; font { family: Theme.systemFont; pixelSize: 22; weight: Font.DemiBold } }
        ScrollView {
            Layout.fillWidth: true
            Layout.preferredHeight: 340
            TextArea {
                objectName: "detailsText"
                readOnly: true
                selectByMouse: true
                wrapMode: Text.WrapAnywhere
                color: "white"
                background: null
                text: sheet.libraryModel.details !== "" ? sheet.libraryModel.details : "No diagnostic details available."
                font { family: Theme.monospacedFont; pixelSize: 11 }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            QuietButton { text: "Open log folder"; onClicked: sheet.libraryModel.logs() }
            QuietButton {
                objectName: "saveReportFromDiagnostics"
                text: "Save Report…"
                enabled: !sheet.libraryModel.busy
                onClicked: sheet.libraryModel.launch("report")
            }
            Item { Layout.fillWidth: true }
            GoldButton { text: "Done"; onClicked: sheet.libraryModel.showDiagnostics = false }
        }
    }
}
