import QtQuick

// A symbol named as the platform's built-in symbols are: on a Mac the system's own, drawn by
// AppKit at the font's size in the colour asked for; elsewhere the bundled icon font's glyph.
Item {
    id: symbol
    required property string name
    property color color: "white"
    property alias font: glyph.font
    property alias horizontalAlignment: glyph.horizontalAlignment
    property bool systemSymbol: Theme.systemSymbols

    implicitWidth: systemSymbol ? image.implicitWidth : glyph.implicitWidth
    implicitHeight: systemSymbol ? image.implicitHeight : glyph.implicitHeight

    Text {
        id: glyph
        visible: !symbol.systemSymbol
        anchors.fill: parent
        readonly property var glyphs: ({
            "gamecontroller.fill": "sports_esports",
            "square.grid.2x2.fill": "grid_view",
            "questionmark.circle": "help_outline",
            "slider.horizontal.3": "tune",
            "arrow.right": "arrow_forward",
            "arrow.up.forward": "open_in_new",
            "arrow.down.to.line": "download",
            "play.fill": "play_arrow",
            "exclamationmark.circle": "error_outline",
            "info.circle": "info",
            "xmark": "close",
            "checkmark": "check",
            "checkmark.circle.fill": "check_circle",
            "arrow.down.circle": "arrow_circle_down",
            "externaldrive.badge.checkmark": "storage",
            "sparkles": "auto_awesome",
            "chevron.down": "expand_more",
            "ellipsis.circle": "more_horiz"
        })
        text: symbol.systemSymbol || glyphs[symbol.name] === undefined ? "" : glyphs[symbol.name]
        font.family: Theme.symbolFont
        font.pixelSize: 13
        color: symbol.color
        renderType: Text.QtRendering
    }

    Image {
        id: image
        objectName: "systemSymbol"
        visible: symbol.systemSymbol
        // The colour without its "#", which would start the address's fragment.
        source: symbol.systemSymbol && symbol.name !== ""
                ? "image://symbols/" + symbol.color.toString().substring(1) + "/" + glyph.font.pixelSize + "/" + symbol.name
                : ""
        // Qt hands the provider this size times the display's pixels per point.
        sourceSize.width: glyph.font.pixelSize
        sourceSize.height: glyph.font.pixelSize
        x: symbol.horizontalAlignment === Text.AlignHCenter ? Math.round((symbol.width - width) / 2)
         : symbol.horizontalAlignment === Text.AlignRight ? symbol.width - width : 0
        y: Math.round((symbol.height - height) / 2)
        smooth: true
    }
}
