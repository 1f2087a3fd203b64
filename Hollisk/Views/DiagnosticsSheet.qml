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
                id: details
                objectName: "detailsText"
                readOnly: true
                selectByMouse: true
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.WrapAtWordBoundaryOrAnywhere
                leftPadding: 0
                topPadding: 0
                color: "white"
                placeholderText: "No diagnostic details available."
                placeholderTextColor: Theme.muted
                background: null
                font { family: Theme.monospacedFont; pixelSize: 11 }
                Component.onCompleted: text = sheet.libraryModel.details
            }
        }
        // Output that arrives is added at the end: laying out the whole text again for every
        // chunk would cost more with each one, and a flood of output would freeze the window.
        Connections {
            target: sheet.libraryModel
            function onDetailsChanged() { details.text = sheet.libraryModel.details }
            function onDetailsAppended(text) { details.insert(details.length, text) }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.buttonGap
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
