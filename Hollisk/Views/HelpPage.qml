import QtQuick
import QtQuick.Layouts
import Vantry.Models

// Guidance for the three steps, answers to common problems, and the checks.
ColumnLayout {
    id: page
    required property LibraryModel libraryModel
    readonly property LibraryModel model: libraryModel
    readonly property NoticeCard errorCard: errorCardItem
    spacing: 24

    Heading { title: "A little help, whenever."; subtitle: "Everything you need to get from setup to your first game." }
    HelpCard { number: "1"; title: "Start with Get started"; text: "Vantry prepares Steam for this game. Review the component license, then let setup finish. Keep your Mac connected to the internet." }
    HelpCard { number: "2"; title: "Sign in directly to Steam"; text: "Steam opens in a separate window. Use your Steam account or scan the QR code with the Steam mobile app. Complete Steam Guard if prompted. Vantry never asks for your Steam password." }
    HelpCard { number: "3"; title: "Install once. Play whenever."; text: "After signing in, return here and choose I'm signed in, then Install with Steam. You need to own the game on Steam. Keep Steam's suggested installation folder. When it's finished, Play now appears automatically." }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: problems.implicitHeight + 48
        radius: 14
        color: Theme.surface
        ColumnLayout {
            id: problems
            anchors.fill: parent
            anchors.margins: 24
            spacing: 16
            Text { text: "Something not quite right?"; color: "white"; font: Theme.cardTitle }
            Repeater {
                model: [
                    ["Steam is blank or hasn't appeared", "The first launch can take a few minutes while Steam updates. Look for Steam in the Dock. If it remains blank, save and close any running game, use Close Steam session in Settings, then open Steam again."],
                    ["I can't find my game in Steam", "Check that you signed in to the account that owns the game. If Steam shows a price instead of Install, ownership is managed by Steam. This app doesn't include a game license."],
                    ["Steam finished, but Play now isn't showing", "Steam may still be unpacking or verifying the download. Check its Downloads page. Install into the default Steam library; other installation folders aren't supported in this version."],
                    ["My game updated and won't launch", "Some game versions need specific compatibility fixes. If this app asks for an update, get a newer Vantry release. Your existing game files and saves stay in place."]
                ]
                delegate: Disclosure {
                    id: entry
                    required property var modelData
                    title: modelData[0]
                    Text {
                        text: entry.modelData[1]
                        color: Theme.muted
                        wrapMode: Text.Wrap
                        lineHeight: 1.33
                        topPadding: 8
                        bottomPadding: 5
                        Layout.fillWidth: true
                        font: Theme.body
                    }
                }
            }
        }
    }
    RowLayout {
        enabled: !page.model.busy
        spacing: Theme.buttonGap
        QuietButton { objectName: "checkMac"; text: "Check this Mac"; onClicked: page.model.checkMac() }
        QuietButton { text: "Open diagnostic logs"; onClicked: page.model.logs() }
        QuietButton { objectName: "saveReport"; text: "Save Report…"; onClicked: page.model.saveReport() }
        Item { Layout.fillWidth: true }
    }
    NoticeCard { id: errorCardItem; objectName: "errorCard"; kind: NoticeCard.Error; libraryModel: page.model; text: page.model.error }
    NoticeCard { objectName: "noticeCard"; kind: NoticeCard.Notice; libraryModel: page.model; text: page.model.notice }
    Text {
        text: "Requires an Apple Silicon Mac, macOS 26 or later, and Rosetta. Vantry is an independent app; it isn't affiliated with Apple, Microsoft or Valve. Game artwork and names belong to their respective owners."
        color: Theme.muted
        wrapMode: Text.Wrap
        lineHeight: 1.25
        Layout.fillWidth: true
        font: Theme.caption
    }
}
