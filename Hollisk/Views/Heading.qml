import QtQuick
import QtQuick.Layouts

// A page's heading: title and subtitle.
ColumnLayout {
    required property string title
    required property string subtitle
    spacing: 8
    Text { text: parent.title; color: "white"; font: Theme.pageTitle }
    Text { text: parent.subtitle; color: Theme.muted; font: Theme.lead }
}
