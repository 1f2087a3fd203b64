import QtQuick

// A symbol named as the platform's built-in symbols are, drawn from the bundled icon font.
Text {
    id: symbol
    required property string name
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
    text: glyphs[name] !== undefined ? glyphs[name] : ""
    font.family: Theme.symbolFont
    font.pixelSize: 13
    color: "white"
    renderType: Text.QtRendering
}
