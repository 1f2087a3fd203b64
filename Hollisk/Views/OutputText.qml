pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Vantry.Models

// A command's output to read, select and copy, as one text would be. A list of rows, not one
// text: only the rows on screen are laid out and drawn, so a command that floods its output
// never freezes the window, and the view keeps to the end while it is there. The selection
// runs from where a drag started to where it is, across rows; Copy and Select All act on it.
FocusScope {
    id: output
    required property OutputLines lines
    readonly property int count: rows.count

    // Where the selection started and where it ends, in rows and positions within them;
    // `rowEnd` stands for the end of a row.
    readonly property int rowEnd: 2147483647
    property int anchorRow: -1
    property int anchorPosition: 0
    property int endRow: -1
    property int endPosition: 0
    readonly property bool anchorFirst: anchorRow < endRow || (anchorRow === endRow && anchorPosition <= endPosition)
    readonly property int fromRow: anchorFirst ? anchorRow : endRow
    readonly property int fromPosition: anchorFirst ? anchorPosition : endPosition
    readonly property int toRow: anchorFirst ? endRow : anchorRow
    readonly property int toPosition: anchorFirst ? endPosition : anchorPosition
    readonly property string selection: fromRow + ":" + fromPosition + "-" + toRow + ":" + toPosition

    function copy() {
        if (fromRow >= 0) lines.copy(fromRow, fromPosition, toRow, toPosition)
    }
    function selectAll() {
        if (rows.count === 0) return
        anchorRow = 0
        anchorPosition = 0
        endRow = rows.count - 1
        endPosition = rowEnd
    }
    // The row and position under a point of the view: above or below it, the nearest row in
    // view; below the last row, that row's end.
    function hit(x, y) {
        const inView = Math.max(0, Math.min(y, rows.height - 1))
        const row = rows.indexAt(x, inView + rows.contentY)
        if (row < 0) return [rows.count - 1, rowEnd]
        const item = rows.itemAtIndex(row) as TextEdit
        if (!item) return [row, 0]
        const at = item.mapFromItem(rows, x, y)
        return [row, item.positionAt(at.x, at.y)]
    }

    Keys.onPressed: (event) => {
        // Qt 6.4's qmllint does not resolve QtQuick's StandardKey (the running program does).
        if (event.matches(StandardKey.Copy)) output.copy() // qmllint disable unqualified
        else if (event.matches(StandardKey.SelectAll)) output.selectAll() // qmllint disable unqualified
        else return
        event.accepted = true
    }

    ListView {
        id: rows
        objectName: "detailsRows"
        anchors.fill: parent
        clip: true
        model: output.lines
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { }
        // Follows new output while the end is in view.
        property bool following: true
        onMovementEnded: following = atYEnd
        // Qt 6.4's qmllint takes Qt.callLater for a property (it is a method).
        onCountChanged: {
            if (count === 0) {
                output.anchorRow = -1
                output.endRow = -1
            }
            if (following) Qt.callLater(rows.positionViewAtEnd) // qmllint disable type
        }
        delegate: TextEdit {
            id: row
            required property string line
            required property int index
            width: ListView.view.width - 12
            text: line
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.WrapAtWordBoundaryOrAnywhere
            readOnly: true
            selectByMouse: false // the view selects across rows
            activeFocusOnPress: false
            color: "white"
            selectionColor: Qt.rgba(Theme.gold.r, Theme.gold.g, Theme.gold.b, 0.4)
            selectedTextColor: "white"
            font: Theme.monospaced
            function showSelection() {
                if (output.fromRow < 0 || row.index < output.fromRow || row.index > output.toRow) {
                    row.deselect()
                    return
                }
                row.select(row.index === output.fromRow ? Math.min(output.fromPosition, row.length) : 0,
                           row.index === output.toRow ? Math.min(output.toPosition, row.length) : row.length)
            }
            Component.onCompleted: row.showSelection()
            Connections {
                target: output
                function onSelectionChanged() { row.showSelection() }
            }
        }
    }
    // Above the list, which then never takes a drag for a flick; the wheel goes on to it.
    MouseArea {
        id: dragArea
        objectName: "detailsSelection"
        anchors { top: parent.top; bottom: parent.bottom; left: parent.left }
        width: parent.width - 12 // the scroll bar's own
        cursorShape: Qt.IBeamCursor
        function extend(y) {
            const end = output.hit(dragArea.mouseX, y)
            output.endRow = end[0]
            output.endPosition = end[1]
        }
        onPressed: (mouse) => {
            output.forceActiveFocus(Qt.MouseFocusReason)
            if (rows.count === 0) return
            const start = output.hit(mouse.x, mouse.y)
            output.anchorRow = output.endRow = start[0]
            output.anchorPosition = output.endPosition = start[1]
        }
        onPositionChanged: (mouse) => { if (dragArea.pressed && output.anchorRow >= 0) dragArea.extend(mouse.y) }
        onWheel: (wheel) => wheel.accepted = false
        // Past the top or bottom edge the view scrolls on, and the selection with it.
        Timer {
            interval: 50
            repeat: true
            running: dragArea.pressed && (dragArea.mouseY < 0 || dragArea.mouseY > dragArea.height)
            onTriggered: {
                const step = dragArea.mouseY < 0 ? -20 : 20
                const last = Math.max(rows.originY, rows.originY + rows.contentHeight - rows.height)
                rows.contentY = Math.max(rows.originY, Math.min(last, rows.contentY + step))
                dragArea.extend(dragArea.mouseY)
            }
        }
    }
}
