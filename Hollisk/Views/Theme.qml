pragma Singleton
import QtQuick
import Vantry

// The window's palette and fonts, shared by every view.
QtObject {
    readonly property color gold: Qt.rgba(0.91, 0.74, 0.43, 1)
    readonly property color muted: Qt.rgba(0.64, 0.66, 0.70, 1)
    readonly property color surface: Qt.rgba(0.105, 0.112, 0.128, 1)
    readonly property color sidebarBackground: Qt.rgba(0.085, 0.092, 0.105, 1)
    readonly property color contentBackground: Qt.rgba(0.065, 0.07, 0.08, 1)
    readonly property color windowBackground: Qt.rgba(0.07, 0.07, 0.07, 1)
    // What a sheet or an alert lays over the window behind it: darker, never lighter.
    readonly property color modalDim: Qt.rgba(0, 0, 0, 0.5)
    // The gap between buttons in a row, everywhere.
    readonly property int buttonGap: 10
    // The Mac's own fonts there, the bundled ones elsewhere (Look, in C++).
    readonly property string systemFont: Look.systemFont
    readonly property string serifFont: Look.serifFont
    readonly property string monospacedFont: Look.monospacedFont
    readonly property string symbolFont: Look.symbolFont
    // Whether symbols are the system's own images rather than the icon font's glyphs.
    readonly property bool systemSymbols: Look.systemSymbols

    // The text styles the views share, largest first.
    readonly property font pageTitle: Qt.font({ family: systemFont, pixelSize: 30, weight: Font.DemiBold })
    readonly property font cardTitle: Qt.font({ family: systemFont, pixelSize: 17, weight: Font.DemiBold })
    readonly property font helpTitle: Qt.font({ family: systemFont, pixelSize: 15, weight: Font.DemiBold })
    readonly property font strong: Qt.font({ family: systemFont, pixelSize: 13, weight: Font.DemiBold })
    readonly property font emphasis: Qt.font({ family: systemFont, pixelSize: 13, weight: Font.Medium })
    readonly property font lead: Qt.font({ family: systemFont, pixelSize: 13 })
    readonly property font label: Qt.font({ family: systemFont, pixelSize: 12, weight: Font.Medium })
    readonly property font body: Qt.font({ family: systemFont, pixelSize: 12 })
    readonly property font caption: Qt.font({ family: systemFont, pixelSize: 11 })
    readonly property font fine: Qt.font({ family: systemFont, pixelSize: 10 })
    // Small capitals over a section or a card.
    readonly property font eyebrow: Qt.font({ family: systemFont, pixelSize: 9, weight: Font.DemiBold, letterSpacing: 2 })
    readonly property font monospaced: Qt.font({ family: monospacedFont, pixelSize: 11 })
}
