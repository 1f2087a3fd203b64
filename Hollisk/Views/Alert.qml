import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T

// The one modal alert: it blocks the window behind it until a button is pressed.
Dialog {
    id: alert
    property string message
    property string informative
    property string confirmText: "OK"
    property string cancelText: ""
    property bool confirmIsDefault: true
    property bool destructive: false
    signal answered(bool confirmed)

    // Shows a prompt as the alert queue hands it over: its texts, buttons and default button.
    function show(prompt) {
        alert.message = prompt.message
        alert.informative = prompt.informative
        alert.confirmText = prompt.confirm
        alert.cancelText = prompt.cancel
        alert.confirmIsDefault = prompt.confirmIsDefault !== false || prompt.cancel === ""
        alert.destructive = prompt.destructive === true
        open()
    }
    function choose(confirmed) {
        close()
        answered(confirmed)
    }

    modal: true
    closePolicy: Popup.NoAutoClose
    anchors.centerIn: parent
    width: 380
    padding: 22
    background: Rectangle { color: Theme.surface; radius: 12; border.color: Qt.rgba(1, 1, 1, 0.1) }
    T.Overlay.modal: Rectangle { color: Theme.modalDim }
    contentItem: Column {
        spacing: 10
        focus: true
        // Return and Enter press the default button, Escape the cancelling one.
        Keys.onReturnPressed: alert.choose(alert.confirmIsDefault)
        Keys.onEnterPressed: alert.choose(alert.confirmIsDefault)
        Keys.onEscapePressed: alert.choose(alert.cancelText === "")
        Text {
            objectName: "alertMessage"
            width: parent.width
            text: alert.message
            // Messages carry texts from the update feed and the disk: never markup.
            textFormat: Text.PlainText
            color: "white"
            wrapMode: Text.Wrap
            font { family: Theme.systemFont; pixelSize: 14; weight: Font.DemiBold }
        }
        Text {
            objectName: "alertInformative"
            width: parent.width
            text: alert.informative
            textFormat: Text.PlainText
            color: Theme.muted
            wrapMode: Text.Wrap
            font: Theme.body
        }
        // The default button is the trailing one, as on a Mac: Cancel goes there when it is the
        // default, the button that goes on otherwise.
        Row {
            anchors.right: parent.right
            layoutDirection: alert.confirmIsDefault ? Qt.LeftToRight : Qt.RightToLeft
            spacing: Theme.buttonGap
            topPadding: 8
            AlertButton {
                objectName: "alertCancel"
                visible: alert.cancelText !== ""
                text: alert.cancelText
                prominent: !alert.confirmIsDefault
                onClicked: alert.choose(false)
            }
            AlertButton {
                objectName: "alertConfirm"
                text: alert.confirmText
                prominent: alert.confirmIsDefault && !alert.destructive
                destructive: alert.destructive
                onClicked: alert.choose(true)
            }
        }
    }
}
