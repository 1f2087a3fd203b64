import QtQuick
import QtQuick.Templates as T

// A plain, chrome-less button drawn as gold text.
T.Button {
    id: button
    property int pixelSize: 11
    // Read out as it reads.
    Accessible.name: text
    implicitWidth: implicitContentWidth
    implicitHeight: implicitContentHeight
    contentItem: Text {
        text: button.text
        color: Theme.gold
        opacity: button.enabled ? 1 : 0.4
        font { family: Theme.systemFont; pixelSize: button.pixelSize }
    }
    FocusRing { control: button; controlRadius: 3 }
}
