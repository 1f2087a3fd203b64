import QtQuick
import QtQuick.Layouts

// A page's heading: title and subtitle.
ColumnLayout {
    required property string title
    required property string subtitle
    spacing: 8
    Text { text: parent.title; color: "white"; font { family: Theme.systemFont; pixelSize: 30; weight: Font.DemiBold } }
    Text { text: parent.subtitle; color: Theme.muted; font { family: Theme.systemFont; pixelSize: 13 } }
}
