import QtQuick
import QtQuick.Templates as T

// A plain button showing only a symbol.
T.Button {
    id: button
    required property string symbolName
    implicitWidth: 16
    implicitHeight: 16
    contentItem: Symbol { name: button.symbolName; color: Theme.muted; font.pixelSize: 12; horizontalAlignment: Text.AlignHCenter }
    FocusRing { control: button; controlRadius: button.width / 2 }
}
