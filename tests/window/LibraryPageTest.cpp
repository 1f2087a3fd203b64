// The library page, rendered offscreen: the hero and guide by stage, the main button through
// stage changes and while a step works, and the download and Steam's own update as they go.
#include "WindowFixture.h"

#include <QAccessible>
#include <QImage>
#include <QSignalSpy>
#include <QtTest>
#include <chrono>
#include <cmath>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace hollisk;
using namespace testing_support;

class LibraryPageTest : public WindowFixture {
    Q_OBJECT

    void reachStage(const QString& stage) {
        writeStage(stage);
        delegate->model().refresh();
        QTRY_COMPARE(QString::fromUtf8(rawValue(delegate->model().snapshot().stage).data()), stage);
    }

    // The button is as wide as its padding and contents, and the label ends inside it.
    bool fitsItsLabel(QQuickItem* button) const {
        auto* content = button->property("contentItem").value<QQuickItem*>();
        auto* label = button->findChild<QQuickItem*>(QStringLiteral("label"));
        const double wanted = button->property("leftPadding").toDouble() +
                              content->implicitWidth() +
                              button->property("rightPadding").toDouble();
        const double labelEnd = label->mapToItem(button, QPointF(label->implicitWidth(), 0)).x();
        return std::abs(button->width() - wanted) < 0.5 &&
               labelEnd <= button->width() - button->property("rightPadding").toDouble() + 0.5;
    }

  private slots:
    void libraryPageByStage_data() {
        QTest::addColumn<QString>("stage");
        QTest::addColumn<double>("heroHeight");
        QTest::addColumn<QString>("stepLabel");
        QTest::addColumn<bool>("ready");
        QTest::newRow("setup") << "setup" << 372.0 << "STEP 1 OF 3" << false;
        QTest::newRow("signIn") << "signIn" << 285.0 << "STEP 2 OF 3" << false;
        QTest::newRow("install") << "install" << 285.0 << "STEP 3 OF 3" << false;
        QTest::newRow("downloading") << "downloading" << 285.0 << "STEP 3 OF 3" << false;
        QTest::newRow("ready") << "ready" << 372.0 << "" << true;
        QTest::newRow("running") << "running" << 372.0 << "" << true;
    }
    void libraryPageByStage() {
        QFETCH(QString, stage);
        fs::create_directories(*dir / "app/Vantry.app/Contents/Resources");
        fs::copy_file(builtResources() / "aoe4-hero.jpg",
                      *dir / "app/Vantry.app/Contents/Resources/aoe4-hero.jpg");
        open(QStringLiteral("/usr/bin/true"), stage);
        QVERIFY(!delegate->model().artwork().isEmpty());
        QTEST(find("hero")->height(), "heroHeight");
        QTEST(find("readyCard")->isVisible(), "ready");
        QCOMPARE(find("setupGuide")->isVisible(), !find("readyCard")->isVisible());
        QFETCH(QString, stepLabel);
        if (!stepLabel.isEmpty()) QCOMPARE(textOf("stepLabel"), stepLabel);
        QCOMPARE(find("downloadText")->isVisible(), stage == QStringLiteral("downloading"));
        if (stage == QStringLiteral("downloading"))
            QCOMPARE(
                textOf("downloadText"),
                QStringLiteral("43% downloaded · Steam may still need to unpack or verify files"));
        QCOMPARE(find("primary-action")->height(), 46.0);
        QCOMPARE(textOf("gameCount"), QStringLiteral("1 GAME"));
    }

    void mainButtonPressedState() {
        open(QStringLiteral("/usr/bin/true"), QStringLiteral("ready"));
        auto* button = find("primary-action");
        const QPoint centre =
            button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
        QTest::mousePress(window, Qt::LeftButton, {}, centre);
        QTRY_COMPARE(button->scale(), 0.985);
        QCOMPARE(button->property("background").value<QQuickItem*>()->opacity(), 0.8);
        QCOMPARE(button->height(), 46.0);
        QTest::mouseRelease(window, Qt::LeftButton, {}, centre);
        QTRY_COMPARE(button->scale(), 1.0);
        QCOMPARE(button->property("background").value<QQuickItem*>()->opacity(), 1.0);
        QCOMPARE(delegate->model().notice(),
                 QStringLiteral("This is a design preview. No game or Steam process was started."));
    }

    // At 0 % the download bar is still there to see: its track's outline stands out from the
    // guide card at 3:1 at least (the contrast asked of a control's parts).
    void emptyDownloadBarIsVisible() {
        writeStage(QStringLiteral("ready"));
        writeText(runtime().steam().parent_path() / "steamapps/appmanifest_1466860.acf",
                  "\"AppState\" { \"StateFlags\" \"1026\" \"BytesDownloaded\" \"0\" "
                  "\"BytesToDownload\" \"1000\" }\n");
        fs::remove(runtime().game());
        open(QStringLiteral("/usr/bin/true"));
        QTRY_COMPARE(delegate->model().stage(), LibraryModel::Stage::Downloading);
        auto* bar = find("downloadBar");
        QTRY_VERIFY(bar->isVisible());
        QCOMPARE(bar->property("value").toDouble(), 0.0);
        QTRY_VERIFY(inside(bar, window->contentItem()));
        const QImage shot = window->grabWindow();
        const QRect r = sceneRect(bar).toRect();
        const QColor card = shot.pixelColor(r.center().x(), r.top() - 4);
        const QColor edge = shot.pixelColor(r.center().x(), r.top());
        const double ratio = contrast(edge, card);
        QVERIFY2(ratio >= 3, qPrintable(QStringLiteral("track %1 on card %2: %3:1")
                                            .arg(edge.name(), card.name())
                                            .arg(ratio)));
    }

    // After Open Steam, a fake Steam writes its update log over time and the page follows it:
    // the bar, the amount and time left, the stall note, "Steam is starting…", the failure.
    void steamUpdatingItself() {
        writeStage(QStringLiteral("signIn"));
        const auto log = steamUpdateLogFile(runtime());
        const std::string stamp = "[2025-03-11 14:44:21] ";
        writeText(log, stamp + "Update complete, launching Steam...\n"); // an earlier session's
        open(QStringLiteral("/usr/bin/true"));
        auto& model = delegate->model();
        auto* watch = model.steamObject();
        // Steam appends to its log; a read may still land between two of its lines.
        const auto steamWrites = [&](const std::string& lines) {
            std::ofstream(log, std::ios::binary | std::ios::app) << lines;
            QSignalSpy read(watch, &SteamFollower::changed);
            QTRY_VERIFY((model.refresh(), !read.isEmpty()));
        };
        const auto text = [&](const char* name) {
            return find<QObject>(name)->property("text").toString();
        };
        model.run(Action::steam);
        QTRY_VERIFY(!model.busy());
        steamWrites("");
        QVERIFY(!find("steamUpdate")->isVisible());

        steamWrites(stamp + "Downloading update (49,416 of 494,168 KB)...\n");
        QTRY_VERIFY(find("steamUpdate")->isVisible());
        QCOMPARE(text("steamUpdateTitle"), QStringLiteral("Steam is updating itself"));
        QCOMPARE(text("steamUpdateText"), QStringLiteral("50.6 MB of 506.0 MB"));
        QTest::qWait(2100); // a rate needs two amounts some time apart
        steamWrites(stamp + "Downloading update (247 084 of 494 168 KB)...\n");
        auto* bar = find("steamUpdateBar");
        QTRY_VERIFY(std::abs(bar->width() / bar->parentItem()->width() - 0.5) < 0.01);
        QVERIFY2(text("steamUpdateText").startsWith(QStringLiteral("253.0 MB of 506.0 MB, ")) &&
                     text("steamUpdateText").endsWith(QStringLiteral(" left")),
                 qPrintable(text("steamUpdateText")));
        QVERIFY(inside(find("steamUpdateText"), find("steamUpdate")));

        watch->setStallInterval(std::chrono::milliseconds(1));
        steamWrites("");
        QTRY_VERIFY(shown("steamUpdateStall"));
        watch->setStallInterval(limits::steamUpdateNotMoved);
        steamWrites(stamp + "Downloading update (494.168 von 494.168 KB)...\n" + stamp +
                    "Update abgeschlossen, Steam wird gestartet...\n");
        QTRY_VERIFY(!shown("steamUpdateStall"));
        QTRY_COMPARE(text("steamUpdateTitle"), QStringLiteral("Steam is starting…"));
        QVERIFY(!bar->isVisible());

        // Another start whose download fails: the internet's, said as such.
        model.run(Action::steam);
        QTRY_VERIFY(!model.busy());
        steamWrites(stamp + "Downloading update (100 of 494,168 KB)...\n" + stamp +
                    "Download failed: http error 0 (…)\n");
        QTRY_VERIFY(shown("steamUpdateFailure"));
        QVERIFY(!find("steamUpdate")->isVisible());
        QVERIFY(text("steamUpdateFailure").contains(QStringLiteral("internet connection")));
    }

    // Notes on a stalled download short of disk space leave the download's progress in view.
    void downloadCardsLeaveTheProgressInView() {
        writeStage(QStringLiteral("ready"));
        writeText(runtime().steam().parent_path() / "steamapps/appmanifest_1466860.acf",
                  "\"AppState\" { \"StateFlags\" \"1026\" \"BytesDownloaded\" \"12884901888\" "
                  "\"BytesToDownload\" \"9000000000000000\" }\n");
        fs::remove(runtime().game());
        const auto steam = liveGame();
        open(QStringLiteral("/usr/bin/true"));
        delegate->model().setStallInterval(std::chrono::milliseconds(0));
        delegate->model().refresh();
        QTRY_VERIFY_WITH_TIMEOUT(find("downloadStall")->isVisible(), 10000);
        QTRY_VERIFY(find("downloadSpace")->isVisible());
        auto* bar = find("downloadBar");
        QVERIFY(bar->isVisible());
        auto* flick = bar->parentItem();
        while (!flick->property("contentY").isValid())
            flick = flick->parentItem();
        QTRY_VERIFY(inside(find("downloadText"), flick));
        QVERIFY(inside(bar, flick));
    }

    // Every new user walks through these: the button is resized with every new label, the
    // caption beside it changing in the same frame.
    void mainButtonFitsItsLabelThroughStageChanges() {
        open(slowCommand());
        auto* button = find("primary-action");
        QCOMPARE(delegate->model().stage(), LibraryModel::Stage::Setup);
        QTRY_VERIFY(fitsItsLabel(button));
        const struct {
            const char* stage;
            const char* label;
        } steps[] = {{"signIn", "Open Steam to sign in"},
                     {"setup", "Get started"},
                     {"ready", "Play now"},
                     {"running", "Open Steam"},
                     {"setup", "Get started"}};
        std::unique_ptr<Background> game;
        for (const auto& step : steps) {
            if (QByteArray(step.stage) == "running") game = liveGame();
            reachStage(QString::fromUtf8(step.stage));
            QCOMPARE(button->property("text").toString(), QString::fromUtf8(step.label));
            QTRY_VERIFY2(fitsItsLabel(button), step.stage);
        }
        game.reset();
        // Busy on and off: the longest working label, then the short one back.
        delegate->model().run(Action::check);
        QCOMPARE(button->property("text").toString(), QStringLiteral("Checking this Mac…"));
        QTRY_VERIFY(fitsItsLabel(button));
        QTRY_VERIFY_WITH_TIMEOUT(!delegate->model().busy(), 10000);
        QCOMPARE(button->property("text").toString(), QStringLiteral("Get started"));
        QTRY_VERIFY(fitsItsLabel(button));
        // Its accessible name is what it says; the identifier stays for scripts.
        QAccessible::setActive(true);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Get started"));
        QCOMPARE(button->objectName(), QStringLiteral("primary-action"));
    }

    // Minutes of setup must not look frozen: a spinner to see, a label to read.
    // While a step works the main button keeps its gold, its near-black label and a black
    // spinner; a download whose size and progress are not known yet shows no amount; and the
    // earlier launcher's setup can still be chosen.
    void workingButtonStaysGoldWithABlackSpinner() {
        writeText(*dir / "data/Pellmora/runtime-ready", "runtime-v1\n");
        const auto file = *dir / "download.sh";
        writeScript(
            file, "mkdir -p '" + (*dir / "root/downloads").string() + "' && echo '0 0' > '" +
                      (*dir / "root/downloads/SteamSetup.exe.progress").string() + "' && sleep 2");
        open(QString::fromStdString(file.string()));
        QTRY_VERIFY(find("useExistingSetup")->isVisible());
        auto* button = find("primary-action");
        delegate->model().run(Action::setup);
        auto* spinner = button->findChild<QQuickItem*>(QStringLiteral("spinner"));
        QVERIFY(spinner && spinner->isVisible());
        QCOMPARE(button->opacity(), 1.0);
        QVERIFY(find("useExistingSetup")->isEnabled());
        const QColor label = button->findChild<QQuickItem*>(QStringLiteral("label"))
                                 ->property("color")
                                 .value<QColor>();
        QCOMPARE(label.rgb(), QColor::fromRgbF(0.12f, 0.10f, 0.07f).rgb());
        const QImage image = window->grabWindow();
        const QColor background = image.pixelColor(
            button->mapToScene(QPointF(button->width() - 8, button->height() / 2)).toPoint());
        const QColor gold = QColor::fromRgbF(0.91f, 0.74f, 0.43f);
        QVERIFY2(std::abs(background.red() - gold.red()) <= 2 &&
                     std::abs(background.green() - gold.green()) <= 2 &&
                     std::abs(background.blue() - gold.blue()) <= 2,
                 qPrintable(background.name()));
        QVERIFY(contrast(label, background) >= 4.5);
        const QRect area =
            spinner->mapRectToScene(QRectF(0, 0, spinner->width(), spinner->height())).toRect();
        int black = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                black += c.red() + c.green() + c.blue() < 240; // at most a third of the gold
            }
        QVERIFY2(black >= 20, qPrintable(QStringLiteral("%1 dark spinner pixels").arg(black)));
        // The progress file has been read by now (every 250 ms), and said nothing yet.
        QTest::qWait(800);
        QVERIFY(delegate->model().busy());
        QVERIFY(!find("setupProgress")->isVisible());
        QCOMPARE(delegate->model().command().progressText(), QString());
        QTRY_VERIFY_WITH_TIMEOUT(!delegate->model().busy(), 10000);
        QVERIFY(!spinner->isVisible());
    }

    // The Steam client the window started exits within seconds, three times: the page says so,
    // and its "Restart Steam" starts the restart-steam command for this game and data folder.
    void restartSteamRunsItsCommand() {
        writeStage(QStringLiteral("signIn"));
        const auto arguments = *dir / "arguments";
        const auto command = *dir / "command.sh";
        writeScript(command, "echo \"$*\" >> '" + arguments.string() + "'");
        open(QString::fromStdString(command.string()));
        auto& model = delegate->model();
        model.run(Action::steam);
        QTRY_VERIFY(!model.busy());
        // Two looks taken: the second began after what the test changed.
        const auto look = [&] {
            QSignalSpy taken(model.steamObject(), &SteamFollower::changed);
            QTRY_VERIFY((model.refresh(), taken.count() >= 2));
        };
        const auto client = runtime().root() / "engine/lib/wine/wine-preloader";
        fs::create_directories(client.parent_path());
        fs::copy_file(childProgram(), client);
        for (int life = 0; life < 3; ++life) {
            auto steam = std::make_unique<Background>(
                client, std::vector<std::string>{"as", R"(C:\Program Files (x86)\Steam\steam.exe)",
                                                 "println", "up", "sleep", "60"});
            QCOMPARE(steam->readLine(), std::optional<std::string>("up"));
            look();
            steam.reset();
            look();
        }
        auto* restart = find("restartSteam");
        QTRY_VERIFY(restart->isVisible());
        QCOMPARE(textOf("steamWatchdogText"),
                 QString::fromUtf8(faultText(SteamFault::clientExits).data()));
        QVERIFY(inside(restart, window->contentItem()));
        QTest::mouseClick(
            window, Qt::LeftButton, {},
            restart->mapToScene(QPointF(restart->width() / 2, restart->height() / 2)).toPoint());
        const auto root = QString::fromStdString(runtime().root().string());
        QTRY_COMPARE(
            QString::fromStdString(readText(arguments)).split('\n', Qt::SkipEmptyParts).last(),
            "--command restart-steam --game aoe4 --data-root " + root);
        QTRY_VERIFY(!model.busy());
    }
    // Patch day on the Library page: the update in words, and the way on for a build the
    // optimizations were not validated for.
    void patchDayCard() {
        writeStage(QStringLiteral("ready"));
        writeText(runtime().steam().parent_path() / "steamapps/appmanifest_1466860.acf",
                  "\"AppState\" { \"StateFlags\" \"6\" \"buildid\" \"15046223\" }\n");
        open(QStringLiteral("/usr/bin/true"));
        auto* card = find("gameUpdate");
        QTRY_VERIFY(card->isVisible());
        QCOMPARE(delegate->model().stage(), LibraryModel::Stage::Ready);
        QCOMPARE(find<QObject>("gameUpdateText")->property("text").toString(),
                 QStringLiteral("An update of Age of Empires IV is waiting in Steam. Steam "
                                "downloads it when you choose Play, before the game starts."));
        QVERIFY(!find("gameUpdateBar")->parentItem()->isVisible());
        QVERIFY(!find("optimizationsOff")->isVisible());
        auto* button = find("playPlain");
        QVERIFY(button->isVisible());
        QTRY_VERIFY(inside(button, card));
        QTest::mouseClick(window, Qt::LeftButton, {}, sceneRect(button).center().toPoint());
        QTRY_COMPARE(delegate->model().notice(),
                     QStringLiteral("Your game is opening through Steam without the "
                                    "optimizations. If Steam asks for confirmation, choose Play."));
    }

    // The game Play started loads, then goes without its quit line: the page shows its step,
    // then the ending with "Save a report" and "Play again", which plays again.
    void gameEndingOffersAReportAndPlayAgain() {
        writeStage(QStringLiteral("ready"));
        const auto resources = *dir / "app/Vantry.app/Contents/Resources";
        fs::create_directories(resources);
        fs::copy_file(builtResources() / "games.json", resources / "games.json",
                      fs::copy_options::overwrite_existing);
        const auto logFolder =
            runtime().prefix() / "drive_c/users/player/Documents/My Games/Age of Empires IV";
        fs::create_directories(logFolder);
        const auto arguments = *dir / "arguments";
        const auto command = *dir / "command.sh";
        writeScript(command, "echo \"$*\" >> '" + arguments.string() + "'");
        open(QString::fromStdString(command.string()));
        auto& model = delegate->model();
        model.play();
        QTRY_VERIFY(!model.busy());
        const auto look = [&] {
            QSignalSpy taken(model.gameObject(), &GameFollower::changed);
            QTRY_VERIFY((model.refresh(), taken.count() >= 2));
        };
        const auto program = runtime().root() / "engine/lib/wine/wine-preloader";
        fs::create_directories(program.parent_path());
        fs::copy_file(childProgram(), program);
        auto game = std::make_unique<Background>(
            program,
            std::vector<std::string>{
                "as",
                R"(C:\Program Files (x86)\Steam\steamapps\common\Age of Empires IV\RelicCardinal.exe)",
                "println", "up", "sleep", "60"});
        QCOMPARE(game->readLine(), std::optional<std::string>("up"));
        writeText(logFolder / "warnings.log", "12:00:01 Loading step: [Graphics driver check]\r\n");
        look();
        QTRY_COMPARE(textOf("gameText"), QStringLiteral("Loading: Graphics driver check…"));
        QVERIFY(!find("gamePlayAgain")->isVisible());
        game.reset();
        // The look that sees it gone is the following's last.
        auto* again = find("gamePlayAgain");
        QTRY_VERIFY((model.refresh(), again->isVisible()));
        QVERIFY(find("gameSaveReport")->isVisible());
        QCOMPARE(textOf("gameText"),
                 QStringLiteral("The game's last session ended: it closed without quitting, as a "
                                "crash does. Its last loading step was \"Graphics driver "
                                "check\"."));
        QTest::mouseClick(
            window, Qt::LeftButton, {},
            again->mapToScene(QPointF(again->width() / 2, again->height() / 2)).toPoint());
        const auto root = QString::fromStdString(runtime().root().string());
        QTRY_COMPARE(
            QString::fromStdString(readText(arguments)).split('\n', Qt::SkipEmptyParts).last(),
            "--command play --game aoe4 --data-root " + root);
        QTRY_VERIFY(!model.busy());
        QVERIFY2(!again->isVisible(), "a new session is followed");
    }
};

int main(int argc, char** argv) {
    const auto app = windowApplication(argc, argv);
    LibraryPageTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "LibraryPageTest.moc"
