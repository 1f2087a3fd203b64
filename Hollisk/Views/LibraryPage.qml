import QtQuick
import QtQuick.Layouts
import Vantry.Models

// The main page: the game's card, messages, the setup guide or the ready card, and links.
ColumnLayout {
    id: page
    required property LibraryModel libraryModel
    required property int gameCount
    readonly property LibraryModel model: libraryModel
    spacing: 24

    RowLayout {
        Layout.fillWidth: true
        ColumnLayout {
            spacing: 7
            Layout.alignment: Qt.AlignTop
            Text { text: "Your next adventure."; color: "white"; font: Theme.pageTitle }
            Text { text: "A home for your games on Mac."; color: Theme.muted; font: Theme.lead }
        }
        Item { Layout.fillWidth: true }
        Text {
            objectName: "gameCount"
            Layout.alignment: Qt.AlignTop
            topPadding: 12
            text: page.gameCount + (page.gameCount === 1 ? " GAME" : " GAMES")
            color: Theme.muted
            font { family: Theme.systemFont; pixelSize: 10; weight: Font.DemiBold; letterSpacing: 1.5 }
        }
    }
    HeroCard { objectName: "hero"; libraryModel: page.model }
    NoticeCard { objectName: "errorCard"; kind: NoticeCard.Error; libraryModel: page.model; text: page.model.error }
    NoticeCard { objectName: "noticeCard"; kind: NoticeCard.Notice; libraryModel: page.model; text: page.model.notice }
    GameUpdateCard { objectName: "gameUpdate"; notice: page.model.gameUpdate; busy: page.model.busy; onPlayPlain: page.model.playWithoutOptimizations() }
    SteamUpdateCard { objectName: "steamUpdate"; watch: page.model.steam }
    SteamWatchdogCard { objectName: "steamWatchdog"; watchdog: page.model.steam; busy: page.model.busy }
    GameCard { objectName: "game"; libraryModel: page.model }
    NoticeCard { objectName: "steamUpdateStall"; kind: NoticeCard.Download; libraryModel: page.model; text: page.model.steam.stall }
    NoticeCard { objectName: "steamUpdateFailure"; kind: NoticeCard.Download; libraryModel: page.model; text: page.model.steam.failure }
    SetupGuide { objectName: "setupGuide"; visible: !page.model.playable; libraryModel: page.model }
    // Notes on Steam's download, under the guide: the progress they are about stays in view.
    NoticeCard { objectName: "downloadStall"; kind: NoticeCard.Download; libraryModel: page.model; text: page.model.downloadNotices.stall; offersSteam: true }
    NoticeCard { objectName: "downloadSpace"; kind: NoticeCard.Download; libraryModel: page.model; text: page.model.downloadNotices.space }
    Rectangle {
        objectName: "readyCard"
        visible: page.model.playable
        Layout.fillWidth: true
        implicitHeight: ready.implicitHeight + 46
        radius: 14
        color: Theme.surface
        RowLayout {
            id: ready
            anchors.fill: parent
            anchors.margins: 23
            spacing: 16
            Symbol { name: "checkmark.circle.fill"; color: Theme.gold; font.pixelSize: 26 }
            ColumnLayout {
                spacing: 6
                Text { text: "You're all set."; color: "white"; font: Theme.cardTitle }
                Text { text: "Launch your game here. Steam takes care of your account, friends and updates."; color: Theme.muted; font: Theme.body }
            }
            Item { Layout.fillWidth: true }
            QuietButton { text: "Open Steam"; enabled: !page.model.busy; onClicked: page.model.openSteam() }
        }
    }
    Rectangle {
        objectName: "legacyCard"
        visible: page.model.legacyAvailable
        Layout.fillWidth: true
        implicitHeight: legacy.implicitHeight + 36
        radius: 12
        color: Theme.surface
        RowLayout {
            id: legacy
            anchors.fill: parent
            anchors.margins: 18
            Symbol { name: "externaldrive.badge.checkmark"; color: Theme.gold; font.pixelSize: 16 }
            ColumnLayout {
                spacing: 4
                Text { text: "Already playing with Pellmora?"; color: "white"; font: Theme.emphasis }
                Text { text: "Use your installed game and saves without downloading again."; color: Theme.muted; font: Theme.caption }
            }
            Item { Layout.fillWidth: true }
            QuietButton { objectName: "useExistingSetup"; text: "Use existing setup"; onClicked: page.model.reuseLegacy() }
        }
    }
    RowLayout {
        Layout.fillWidth: true
        Layout.topMargin: 2
        Symbol { name: "sparkles"; color: Theme.gold; opacity: 0.8; font.pixelSize: 12 }
        Text { text: "More supported games will arrive in future updates."; color: Theme.muted; font: Theme.caption }
        Item { Layout.fillWidth: true }
        LinkButton { objectName: "needAHand"; text: "Need a hand?"; onClicked: page.model.page = LibraryModel.Page.Help }
    }
}
