// The main window, rendered offscreen: its size, layout, navigation, and the refusals to
// close or quit while a child command works.
#include "App/AppDelegate.h"
#include "App/SingleInstance.h"
#include "FakeEngine.h"
#include "PrivateSettings.h"
#include "ScriptedUpdater.h"
#include "TestSupport.h"
#include "Views/NativeWindow.h"
#include "Views/SymbolImages.h"
#include "Window/MainWindow.h"

#include <QAccessible>
#include <QClipboard>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QMetaEnum>
#include <QPainter>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRawFont>
#include <QtTest>
#include <cmath>
#include <csignal>
#include <fstream>

using namespace hollisk;
using namespace testing_support;

// Drives the program's QML window on Qt's offscreen platform and checks what a user would see in
// it, from page layout and pixels to alerts, sheets and the updater's messages. Around a test,
// init() prepares a fresh folder and private settings, open() builds the delegate, then the
// engine, then the window, and cleanup() takes them down with the engine first. Tests act through
// the delegate's model or through simulated mouse and key events, then read properties of items
// looked up by object name. Small shell scripts stand in for the program's commands, so much of
// the checking polls with QTRY macros until a child process or an animation has finished. main()'s
// message handler adds warnings to the list declared here, and cleanup() empties that list and
// judges it.
QStringList& windowWarnings();

// One object serves the whole run: Qt Test calls init(), a test function and cleanup() on it again
// and again, so a field keeps its value until one of these changes it. The folder is replaced in
// init() and not in cleanup(), which lets a test call cleanup() and open() a second time over the
// same files.
class WindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDir> dir;
    // Declared before the engine, so that it is destroyed after it: the window's QML is loaded
    // against this object and must not outlive it. cleanup() keeps the same order by hand.
    std::unique_ptr<AppDelegate> delegate;
    std::unique_ptr<QQmlApplicationEngine> engine;
    // Not owned here. It comes out of what the engine loaded, so cleanup() clears it right after
    // the engine has gone, and a pointer to an item kept from before must be looked up again after
    // a second open().
    QQuickWindow* window = nullptr;

    ScriptedFactory scripted;
    // What a test gives the delegate and the engine before the window is made.
    std::function<void(AppDelegate&, QQmlEngine&)> beforeLoad;

    // Builds a window over the test's folder. `executable` is run for the model's commands, so
    // /usr/bin/true gives one that succeeds at once and slowCommand() one that can be watched at
    // work. `preview` names a stage, or "error", to show instead of what the disk says. Files that
    // decide the first stage must be written before this call.
    void open(const QString& executable, std::optional<QString> preview = std::nullopt,
              std::vector<GameProfile> catalog = {GameProfile::aoeIV()},
              std::optional<fs::path> root = std::nullopt) {
        // The catalog must hold at least one game, as the first becomes the selected one. Without
        // a root of its own the data goes to `root` in the test's folder, which is where
        // runtime(), writeStage() and liveGame() work too.
        const Entry entry{catalog, catalog.front(), root.value_or(*dir / "root")};
        Host host = testHost(*dir / "app");
        host.applicationSupport = *dir / "data";
        scripted = {};
        delegate =
            std::make_unique<AppDelegate>(entry, preview, host, executable, scripted.factory());
        // A new engine for each window: image providers and loaded objects of an earlier one are
        // gone, so a second open() within a test starts from nothing but the files on disk.
        engine = std::make_unique<QQmlApplicationEngine>();
        addPlatformSymbols(*engine); // as the program does: AppKit's on a Mac, nothing here
        // Called after the delegate and the engine exist and before any QML is loaded, since an
        // image provider or an alert presenter has to be in place when the first bindings are
        // evaluated.
        if (beforeLoad) beforeLoad(*delegate, *engine);
        window = loadMainWindow(*engine, *delegate);
        QVERIFY(window);
        // Grabbed frames, focus and key presses need a window that the platform has exposed, so no
        // test begins before that.
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }
    // The window as a failed test left it, in the temporary folder, named after the test and
    // its row; the test's output says where.
    void keepPictureOfFailure() const {
        // The row's tag is added after a hyphen, so the rows of one data-driven test do not
        // overwrite each other: libraryPageByStage with the row "ready" gives
        // vantry-failed-libraryPageByStage-ready.png.
        std::string name = QTest::currentTestFunction();
        if (const char* row = QTest::currentDataTag()) name += std::string("-") + row;
        const auto file = fs::temp_directory_path() / ("vantry-failed-" + name + ".png");
        // The path is printed when the picture was really written; a folder that can't be written
        // to costs the picture and leaves the test's own failure message as it was.
        if (window->grabWindow().save(QString::fromStdString(file.string())))
            qInfo("The window as the test failed: %s", file.c_str());
    }
    // Looks among the window's QObject children first, which also finds popups and sheets that are
    // no visual items (ask for these with T = QObject), then among the visual items. The match may
    // be hidden, so use shown() where several pages have an item of the same name. Null when
    // nothing has the name or the match is of another type.
    template <typename T = QQuickItem> T* find(const char* name) const {
        if (auto* found = window->findChild<T*>(QString::fromUtf8(name))) return found;
        return qobject_cast<T*>(findVisual(window->contentItem(), QString::fromUtf8(name)));
    }
    // Items made by a Repeater have no object parent: search the visual tree too.
    static QQuickItem* findVisual(QQuickItem* item, const QString& name) {
        // Depth first, the item itself before its children in their order, stopping at the first
        // match.
        if (item->objectName() == name) return item;
        for (auto* child : item->childItems())
            if (auto* found = findVisual(child, name)) return found;
        return nullptr;
    }
    // Two seconds are enough to look at the window while the command works, and well within the 10
    // seconds the tests allow for it to finish.
    QString slowCommand() const {
        const auto file = *dir / "slow.sh";
        writeScript(file, "sleep 2");
        return QString::fromStdString(file.string());
    }
    // A process running from inside the game's data root, as its engine would.
    std::unique_ptr<Background> liveGame() const {
        return liveProcessAt(*dir / "root/engine/bin/wine-preloader");
    }
    // The one item called `name` that is on screen (each page has its own message cards).
    QQuickItem* shown(const char* name) const {
        // Visible here is Qt Quick's effective visibility, which is false when a parent is hidden,
        // so the copies on the other pages are passed over. It says nothing about scrolling: an
        // item below the window's edge still counts, which is why tests add a check with inside().
        // Null means no copy is visible, and some tests wait for exactly that.
        QList<QQuickItem*> all;
        findAll(window->contentItem(), QString::fromUtf8(name), all);
        for (auto* item : all)
            if (item->isVisible()) return item;
        return nullptr;
    }
    // Reads the `text` of whatever has the name, not just of the alert's parts: the footer and the
    // step label are read this way too. An item that is missing gives an empty string, so
    // comparing it with a real text fails with a readable message instead of following a null
    // pointer.
    QString alertText(const char* name) const {
        auto* item = find<QObject>(name);
        return item ? item->property("text").toString() : QString();
    }

    // A real click on one of the alert's buttons, as the user answers.
    void clickAlertButton(const char* name) {
        // A button that is missing or hidden fails the test before its size is used. The click
        // goes to the centre in scene coordinates, which are the window's own, so it takes the
        // same way through the window as a user's click.
        auto* button = find(name);
        QVERIFY(button && button->isVisible());
        QTest::mouseClick(
            window, Qt::LeftButton, {},
            button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
    }

    // The game's environment under the window's data root.
    Runtime runtime() const {
        // Made anew on each call and used for its paths. It looks at `root` in the test's folder,
        // so it does not describe a window that was opened with another root.
        return Runtime(*dir / "root", std::nullopt, GameProfile::aoeIV(), Host::current());
    }
    // Files on disk that make the stage, as Steam and the commands leave them.
    void writeStage(const QString& stage) {
        // The stages build on each other: each adds its files to those before and returns once its
        // own are there, so "signIn" has the runtime and Steam, and "ready" also the sign-in
        // marker, the manifest and the game. A name other than "setup", "signIn" and "ready" gets
        // everything, the set meant for "running".
        const auto rt = runtime();
        // Emptied first, so that a window can also go back to an earlier stage. Anything a test
        // adds under the root, or changes there, must therefore be written after this call.
        fs::remove_all(rt.root());
        if (stage == QStringLiteral("setup")) return;
        writeText(rt.root() / "runtime-ready", "runtime-v1\n");
        writeText(rt.steam(), "");
        if (stage == QStringLiteral("signIn")) return;
        writeText(rt.root() / "steam-sign-in-confirmed", "");
        // Tests of downloads and of patch day write their own manifest over this one after asking
        // for "ready"; those about a download also delete the game's file, because the two
        // together decide the stage.
        writeText(rt.steam().parent_path() / "steamapps/appmanifest_1466860.acf",
                  "\"AppState\" { \"StateFlags\" \"4\" }\n");
        writeText(rt.game(), "validated game");
        if (stage == QStringLiteral("ready")) return;
        writeText(rt.steam().parent_path() / "logs/gameprocess_log.txt",
                  "[2026-12-13 20:01:12] AppID 1466860 adding PID 412 as a tracked process "
                  "\"C:\\Games\\RelicCardinal.exe\"\n");
    }
    // The enumerator's own name, for failure messages in tests that go through the pages. A value
    // without a name would give an empty string.
    static QString pageName(LibraryModel::Page page) {
        return QString::fromUtf8(QMetaEnum::fromType<LibraryModel::Page>().valueToKey(int(page)));
    }
    // Changes the files under an open window and has the model look again. The stage is polled
    // because it may settle after refresh() has returned, and it is compared as text so that a
    // failure names both stages.
    void reachStage(const QString& stage) {
        writeStage(stage);
        delegate->model().refresh();
        QTRY_COMPARE(QString::fromUtf8(rawValue(delegate->model().snapshot().stage).data()), stage);
    }
    // The button is as wide as its padding and contents, and the label ends inside it.
    bool fitsItsLabel(QQuickItem* button) const {
        // Two ways a label can fail to fit: the button keeps the width of its earlier text, or the
        // text runs into the padding. With paddings of 20 and contents 100 wide the button must be
        // 140, give or take half a pixel, and the label must end at 120.5 at the latest.
        auto* content = button->property("contentItem").value<QQuickItem*>();
        auto* label = button->findChild<QQuickItem*>(QStringLiteral("label"));
        const double wanted = button->property("leftPadding").toDouble() +
                              content->implicitWidth() +
                              button->property("rightPadding").toDouble();
        // The implicit width is what the text needs, not what it was given, so a label that was
        // squeezed or elided is caught as well.
        const double labelEnd = label->mapToItem(button, QPointF(label->implicitWidth(), 0)).x();
        return std::abs(button->width() - wanted) < 0.5 &&
               labelEnd <= button->width() - button->property("rightPadding").toDouble() + 0.5;
    }
    // Whether `inner` lies within `outer` on screen.
    static bool inside(QQuickItem* inner, QQuickItem* outer) {
        // Both rectangles are mapped to the scene, so scrolling, scaling and different parents are
        // taken into account. Touching edges count as inside, and half a pixel on each side
        // forgives fractional positions.
        const QRectF a = inner->mapRectToScene(QRectF(0, 0, inner->width(), inner->height()));
        const QRectF b = outer->mapRectToScene(QRectF(0, 0, outer->width(), outer->height()));
        return b.adjusted(-0.5, -0.5, 0.5, 0.5).contains(a);
    }
    // Scene coordinates match the pixels of a grabbed frame where the device pixel ratio is 1. The
    // part of the symbols' test that runs with AppKit multiplies by the ratio before it reads
    // pixels.
    static QRectF sceneRect(QQuickItem* item) {
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    }
    // Every item of the window called `name`.
    static void findAll(QQuickItem* item, const QString& name, QList<QQuickItem*>& found) {
        // Adds to `found` without clearing it, and goes on into the children of a match, in the
        // order they are drawn up in the tree. shown() relies on this order when it takes the
        // first visible one.
        if (item->objectName() == name) found << item;
        for (auto* child : item->childItems())
            findAll(child, name, found);
    }
    // The image of the sidebar's brand symbol, as the system draws it.
    QQuickItem* brandSymbolImage() const {
        // Each symbol has an image of the same object name; what tells them apart is the `name` of
        // the symbol item around the image. Null when no symbol with the brand's name is in the
        // window.
        QList<QQuickItem*> images;
        findAll(window->contentItem(), QStringLiteral("systemSymbol"), images);
        for (auto* image : images)
            if (image->parentItem()->property("name").toString() ==
                QStringLiteral("gamecontroller.fill"))
                return image;
        return nullptr;
    }
    // Relative luminance as WCAG defines it, from 0 for black to 1 for white. The weights add up
    // to 1, with green counting most and blue least.
    static double luminance(QColor c) {
        // Turns an sRGB channel from 0 to 1 into linear light: a straight line for the darkest
        // values, a power curve above. A channel of 0.5 gives about 0.21, so the middle of the
        // scale is much darker than half the light.
        auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    }
    // The WCAG contrast ratio, the same whichever colour comes first. It runs from 1 for equal
    // colours to 21 for black and white: (1 + 0.05) / (0 + 0.05).
    static double contrast(QColor a, QColor b) {
        const double la = luminance(a), lb = luminance(b);
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    }

  private slots:
    // Runs before every test function and again before every row of a data-driven one, so no row
    // sees another's files or saved settings.
    void init() {
        dir = std::make_unique<TempDir>();
        // An earlier test's function may hold references to local variables of that test, which
        // are gone by now. Calling it from the next open() would write through them, so it has to
        // be dropped here.
        beforeLoad = nullptr;
        usePrivateSettings(*dir / "config");
        // Points the platform's folder for application data into the test's own folder, so nothing
        // the window looks up or writes there touches the account that runs the tests.
        qputenv("XDG_DATA_HOME", (*dir / "data").c_str());
    }
    // Called by Qt Test after each row, and by two tests themselves, which want a second window.
    // Those skip init(), so the folder, the settings and `beforeLoad` are still as they left them.
    void cleanup() {
        // The picture has to be taken before the engine goes, as the window goes with it. A test
        // can also fail without a window, before open() made one or because it never needed one.
        if (QTest::currentTestFailed() && window) keepPictureOfFailure();
        engine.reset();
        window = nullptr;
        delegate.reset();
        // No binding loops, no unknown types or properties: the QML warned about nothing.
        const auto warnings = std::exchange(windowWarnings(), {});
        // Checked after the window was taken down, so a warning given while it closes counts too.
        // Only entries that mention the program's own QML or a binding loop fail the test, though
        // the message prints the whole list. The list was emptied beforehand, so one test's
        // warnings are not held against the next.
        QVERIFY2(warnings.filter(QStringLiteral("qrc:/Vantry")).isEmpty() &&
                     warnings.filter(QStringLiteral("Binding loop")).isEmpty(),
                 qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    // Measures the window at its starting size and at a wide one. The numbers hang together: 180
    // for the sidebar, 1 for the separator and 32 of padding on either side of the column.
    void sizesAndLayout() {
        open(QStringLiteral("/usr/bin/true"));
        QCOMPARE(window->size(), QSize(1140, 850));
        QCOMPARE(window->minimumSize(), QSize(1020, 780));
        QCOMPARE(find("sidebar")->width(), 180.0);
        // 1140 less the sidebar and the separator leaves 959: the column shrinks with it.
        QCOMPARE(find("contentColumn")->width(), 959.0 - 64);
        // Moved by the user, a resize leaves it there: it is centred only at start.
        window->setPosition(30, 40);
        // On a wide window the column keeps 1100 with its padding and is centred.
        window->resize(1600, 900);
        // Polled, since the resize reaches the layout through the event loop. Of 1600, 1419 remain
        // beside the sidebar; the column with its padding takes 1100, leaving 159.5 on each side,
        // so its contents start at 159.5 + 32 = 191.5.
        QTRY_COMPARE(find("contentColumn")->width(), 1100.0 - 64);
        QCOMPARE(find("contentColumn")->x(), (1600 - 181 - 1100) / 2.0 + 32);
        // Read after the resize has been laid out; read earlier, a window about to move itself
        // would still pass.
        QCOMPARE(window->position(), QPoint(30, 40));
        // main() sets the version before any window is made, so this reads "VERSION 1.0.0".
        QCOMPARE(alertText("footer"),
                 QStringLiteral("VERSION ") + QCoreApplication::applicationVersion());
    }

    void previewFooter() {
        // Any stage given as a preview would do; what matters is that the window was opened with
        // one.
        open(QStringLiteral("/usr/bin/true"), QStringLiteral("ready"));
        QCOMPARE(alertText("footer"), QStringLiteral("DESIGN PREVIEW"));
    }

    // Follows a refused close, a refused quit and at last an accepted close through one window.
    // The two refusals have different texts, and the test tells by them which of the messages the
    // alert is showing.
    void closeAndQuitAreRefusedWhileWorking() {
        open(slowCommand());
        delegate->model().run(Action::steam);
        QVERIFY(delegate->model().busy());

        // close() asks the window as the title bar's button would. Still being visible right
        // afterwards shows that the request was turned down, not merely delayed.
        window->close();
        QVERIFY(window->isVisible());
        QTRY_VERIFY(find<QObject>("alert")->property("visible").toBool());
        QCOMPARE(alertText("alertMessage"), QStringLiteral("Setup is still working"));
        QCOMPARE(alertText("alertInformative"),
                 QStringLiteral("Let this step finish before closing. You can minimize the window "
                                "while you wait."));

        QSignalSpy quit(qApp, &QCoreApplication::aboutToQuit);
        // Asked while the first message is still open. The text of the first must stay, and the
        // quit's own message follows once the first is answered.
        delegate->quit();
        // One message at a time: the second waits until the first is dismissed.
        QCOMPARE(alertText("alertInformative"),
                 QStringLiteral("Let this step finish before closing. You can minimize the window "
                                "while you wait."));
        // Answering the first message brings up the second without the alert closing in between
        // for good, so the text is polled and then the alert is checked to be open.
        clickAlertButton("alertConfirm");
        QTRY_COMPARE(alertText("alertInformative"),
                     QStringLiteral("Let this step finish before closing Vantry. You can minimize "
                                    "this window while you wait."));
        QVERIFY(find<QObject>("alert")->property("visible").toBool());
        QCOMPARE(alertText("alertConfirm"), QStringLiteral("Keep working"));
        QVERIFY(window->isVisible());

        // With the command finished nothing stands in the way: the delegate agrees when asked
        // directly, and the same close() that was refused before now hides the window.
        QTRY_VERIFY_WITH_TIMEOUT(!delegate->model().busy(), 10000);
        QVERIFY(delegate->windowShouldClose());
        window->close();
        QTRY_VERIFY(!window->isVisible());
    }

    // The system's own request to quit (the Dock's Quit, logging out) while a step works asks
    // as the menu's Quit does, with "Keep working"; nothing closes.
    void theSystemsQuitAsksAsTheMenusDoes() {
        // The system's request comes as an event to the application and not through the delegate,
        // so this takes another way in than the menu's Quit and must end at the same message.
        open(slowCommand());
        delegate->model().run(Action::steam);
        QVERIFY(delegate->model().busy());
        QSignalSpy quit(qApp, &QCoreApplication::aboutToQuit);
        QEvent request(QEvent::Quit);
        // Sent and not posted, so it has been handled when the call returns and `request` can be
        // asked whether it was accepted. Not accepted is how the platform learns that the program
        // stays.
        QCoreApplication::sendEvent(qApp, &request);
        QVERIFY(!request.isAccepted());
        QTRY_VERIFY(find<QObject>("alert")->property("visible").toBool());
        QCOMPARE(alertText("alertMessage"), QStringLiteral("Setup is still working"));
        QCOMPARE(alertText("alertInformative"),
                 QStringLiteral("Let this step finish before closing Vantry. You can minimize "
                                "this window while you wait."));
        QCOMPARE(alertText("alertConfirm"), QStringLiteral("Keep working"));
        QVERIFY(window->isVisible());
        QCOMPARE(quit.count(), 0);
        // The message is answered and the script left to finish, so that cleanup() finds no
        // command still at work in the test's folder.
        clickAlertButton("alertConfirm");
        QTRY_VERIFY_WITH_TIMEOUT(!delegate->model().busy(), 10000);
    }

    // Stopping a session asks first. Here the answers are given straight to the delegate, without
    // the buttons: a no must leave the model idle, and a yes to the question asked again must
    // start the command.
    void questionsGoThroughTheAlert() {
        open(QStringLiteral("/usr/bin/true"));
        delegate->model().stop();
        QTRY_VERIFY(find<QObject>("alert")->property("visible").toBool());
        QCOMPARE(alertText("alertMessage"), QStringLiteral("Close this game's Steam session?"));
        QCOMPARE(alertText("alertCancel"), QStringLiteral("Cancel"));
        delegate->answer(false);
        QVERIFY(!delegate->model().busy());
        delegate->model().stop();
        delegate->answer(true);
        QVERIFY(delegate->model().busy()); // the "stop" command started
        QTRY_VERIFY_WITH_TIMEOUT(!delegate->model().busy(), 10000);
    }

    // One row for each stage, shown as a preview so that no files are needed. An empty step label
    // means there is none to compare, as setup is over in those rows.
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
        // The picture goes where the test host's program bundle keeps its resources, and must be
        // there before the window opens; the check on the artwork below would otherwise find none.
        fs::create_directories(*dir / "app/Vantry.app/Contents/Resources");
        fs::copy_file(builtResources() / "aoe4-hero.jpg",
                      *dir / "app/Vantry.app/Contents/Resources/aoe4-hero.jpg");
        open(QStringLiteral("/usr/bin/true"), stage);
        QVERIFY(!delegate->model().artwork().isEmpty());
        QTEST(find("hero")->height(), "heroHeight");
        QTEST(find("readyCard")->isVisible(), "ready");
        // Exactly one of the two is visible in each row, the guide during setup and the card once
        // the game is ready.
        QCOMPARE(find("setupGuide")->isVisible(), !find("readyCard")->isVisible());
        QFETCH(QString, stepLabel);
        if (!stepLabel.isEmpty()) QCOMPARE(alertText("stepLabel"), stepLabel);
        QCOMPARE(find("downloadText")->isVisible(), stage == QStringLiteral("downloading"));
        if (stage == QStringLiteral("downloading"))
            QCOMPARE(
                alertText("downloadText"),
                QStringLiteral("43% downloaded · Steam may still need to unpack or verify files"));
        QCOMPARE(find("primary-action")->height(), 46.0);
        QCOMPARE(alertText("gameCount"), QStringLiteral("1 GAME"));
    }

    // Press and release are sent separately so that the state between them can be looked at. The
    // scale is polled because it changes over time; the height must stay 46, as shrinking the
    // drawing may not move what lies around the button.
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
        // In a preview the click ends in this notice, which also shows that press and release
        // together counted as one click.
        QCOMPARE(delegate->model().notice(),
                 QStringLiteral("This is a design preview. No game or Steam process was started."));
    }

    // The error and the notice are two cards over two values in the model. Closing one through its
    // button must clear its own value and leave the other's alone.
    void messageCards() {
        open(QStringLiteral("/usr/bin/true"), QStringLiteral("error"));
        delegate->model().setNotice(QStringLiteral("A notice"));
        QTRY_VERIFY(find("errorText")->isVisible());
        QVERIFY(find("noticeText")->isVisible());
        auto* dismiss = find("dismissError");
        QTest::mouseClick(window, Qt::LeftButton, {}, dismiss->mapToScene(QPointF(8, 8)).toPoint());
        QCOMPARE(delegate->model().error(), QString());
        QCOMPARE(delegate->model().notice(), QStringLiteral("A notice"));
    }

    // The error card's links lie inside it, right under the text, whatever the text was before:
    // a command's one-line failure, and texts of other lengths one after the other.
    void errorLinksStayInsideTheCard_data() {
        // An empty list stands for an error that a real command produces; the others are set in
        // the model one after the other. Going from long to short and from short to long shows a
        // card that keeps the height of the text before.
        QTest::addColumn<QStringList>("errors");
        QTest::newRow("a command's one-line failure") << QStringList{};
        // Each of the 400 letters becomes "word ", so the text is 2000 characters long and wraps
        // over many lines, with spaces to break at.
        QTest::newRow("long, then one line") << QStringList{
            QString(400, QLatin1Char('w')).replace(QLatin1Char('w'), QStringLiteral("word ")),
            QStringLiteral("No network.")};
        QTest::newRow("one line, then long")
            << QStringList{QStringLiteral("No network."), QStringLiteral("word ").repeated(120)};
    }
    void errorLinksStayInsideTheCard() {
        QFETCH(QStringList, errors);
        const auto file = *dir / "failing.sh";
        // Prints an ordinary line, then one marked as an error, and exits with 1, which is what a
        // failing command looks like to the model.
        writeScript(file, "echo 'Downloading game components…'; echo 'ERROR: Could not resolve "
                          "host: example.invalid'; exit 1");
        open(QString::fromStdString(file.string()));
        if (errors.isEmpty()) {
            delegate->model().run(Action::check);
            QTRY_VERIFY_WITH_TIMEOUT(!delegate->model().busy(), 10000);
            QVERIFY(!delegate->model().error().isEmpty());
        }
        // Set without a wait in between, so the card has to end up right for the last text
        // although the earlier one was hardly laid out.
        for (const QString& error : errors)
            delegate->model().setError(error);
        // Each page has a card of its own for the same error, so each is measured, and the items
        // are looked up again with shown() after every change of page.
        for (auto page : {LibraryModel::Page::Library, LibraryModel::Page::Help,
                          LibraryModel::Page::Settings}) {
            delegate->model().setPage(page);
            QTRY_VERIFY(shown("errorCard"));
            auto* card = shown("errorCard");
            auto* text = shown("errorText");
            auto* links = shown("errorLinks");
            QVERIFY(text && links);
            // Laid out: the links 9 below the text, the card's padding 17 below the links.
            QTRY_VERIFY2(inside(links, card) && inside(text, card) &&
                             std::abs(sceneRect(links).top() - sceneRect(text).bottom() - 9) < 1 &&
                             std::abs(sceneRect(card).bottom() - sceneRect(links).bottom() - 17) <
                                 1,
                         qPrintable(QStringLiteral("%1: text %2 high, links at %3, card %4 to %5")
                                        .arg(pageName(page))
                                        .arg(text->height())
                                        .arg(sceneRect(links).top())
                                        .arg(sceneRect(card).top())
                                        .arg(sceneRect(card).bottom())));
        }
    }

    // How many points of `item`'s focus ring, just outside its edges, changed between the two
    // frames (a visible change, towards the accent), out of how many were looked at.
    static std::pair<int, int> ringChange(const QImage& before, const QImage& after,
                                          QQuickItem* item) {
        // Compares pixels because the ring is drawn outside the item, where no property tells
        // whether it can be seen. Both frames must have the same size and be taken with the item
        // in the same place.
        const QRect r = sceneRect(item).toRect();
        std::vector<QPoint> points;
        // Takes the middle half of the edges and leaves out the corners, where a rounded ring runs
        // elsewhere, at two pixels outside the item. For an item from 0 to 99 this is x from 25 to
        // 73, giving 49 columns with a point above and one below.
        for (int x = r.left() + r.width() / 4; x < r.right() - r.width() / 4; ++x)
            points.insert(points.end(), {QPoint(x, r.top() - 2), QPoint(x, r.bottom() + 2)});
        for (int y = r.top() + r.height() / 4; y < r.bottom() - r.height() / 4; ++y)
            points.insert(points.end(), {QPoint(r.left() - 2, y), QPoint(r.right() + 2, y)});
        int changed = 0;
        for (const QPoint& p : points) {
            const QColor a = before.pixelColor(p), b = after.pixelColor(p);
            // A point counts when its three channels together moved by more than 60 and it is now
            // clearly warmer than blue. Gold, at about (232, 189, 110), passes the second part
            // easily, while a grey change of any size does not. To ask whether a ring has gone,
            // the frames are passed the other way round.
            changed += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                               std::abs(a.blue() - b.blue()) >
                           60 &&
                       b.red() > b.blue() + 20;
        }
        return {changed, int(points.size())};
    }

    // Each Tab moves the keyboard focus to the next control and draws a gold ring around it,
    // and the ring goes with the focus; a click focuses without a ring.
    void tabDrawsAFocusRing() {
        // Goes through the controls in order and compares each frame with the one before it, so
        // every step checks the new ring and the disappearance of the last.
        open(QStringLiteral("/usr/bin/true"));
        // The error's card adds "showDetails", "getHelp" and "dismissError" to the Tab order, so
        // the walk also covers controls that are there only at times.
        delegate->model().setError(QStringLiteral("No network."));
        QTRY_VERIFY(shown("errorCard"));
        const char* order[] = {"menuButton",   "nav-Library",    "nav-Help",
                               "nav-Settings", "primary-action", "showDetails",
                               "getHelp",      "dismissError",   "needAHand"};
        QQuickItem* previous = nullptr;
        // Taken before the first Tab, when no ring is drawn, as the frame for the first control to
        // be compared with.
        QImage before = window->grabWindow();
        for (const char* name : order) {
            QTest::keyClick(window, Qt::Key_Tab);
            auto* item = shown(name);
            QVERIFY2(item, name);
            QTRY_COMPARE(window->activeFocusItem(), item);
            QTRY_VERIFY2(item->property("visualFocus").toBool(), name);
            // Waits until the control lies within the window: ring points are read from the
            // grabbed frame, where something scrolled out of view has no pixels.
            QTRY_VERIFY2(inside(item, window->contentItem()), name);
            const QImage after = window->grabWindow();
            const auto [changed, looked] = ringChange(before, after, item);
            // Nine tenths and not all, which leaves room for points where the ring is blended with
            // what lies under it. With 98 points looked at, 88 must have changed.
            QVERIFY2(changed >= looked * 9 / 10,
                     qPrintable(QStringLiteral("%1: %2 of %3 ring points drawn")
                                    .arg(QString::fromUtf8(name))
                                    .arg(changed)
                                    .arg(looked)));
            if (previous) {
                // The earlier ring is gone: its points are as before it was drawn.
                const auto [gone, all] = ringChange(after, before, previous);
                QVERIFY2(gone >= all * 9 / 10, name);
            }
            previous = item;
            before = after;
        }
        // The focus is on the last control of the list at this point, so the click has to move it,
        // and the ring must stay away although the item was drawn with one earlier.
        auto* help = find("nav-Help");
        QTest::mouseClick(window, Qt::LeftButton, {}, help->mapToScene(QPointF(20, 21)).toPoint());
        QVERIFY(!help->findChild<QQuickItem*>(QStringLiteral("focusRing"))->isVisible());
    }

    // The "…" menu's highlighted item is readable: its text against its bar, measured on the
    // pixels, is at least 4.5:1, and so is an item that is not highlighted against the menu.
    void menuHighlightIsReadable() {
        // Measures one item that is highlighted and one that is not in the same frame, so both are
        // judged under the same menu.
        open(QStringLiteral("/usr/bin/true"));
        auto* button = find("menuButton");
        QTest::mouseClick(window, Qt::LeftButton, {}, sceneRect(button).center().toPoint());
        QTRY_VERIFY(find<QObject>("appMenu")->property("opened").toBool());
        auto* about = shown("menuItem-About Vantry");
        auto* quit = shown("menuItem-Quit Vantry");
        QVERIFY(about && quit);
        QTest::keyClick(window, Qt::Key_Down); // the first item, as the arrow keys move
        QTRY_VERIFY(about->property("highlighted").toBool());
        const QImage shot = window->grabWindow();
        // The bar is the item's commonest colour; the text, its pixel farthest from the bar.
        const auto measured = [&](QQuickItem* item) {
            // Cut in by 8 at the sides and 2 above and below, so that the bar's ends and what lies
            // between the items are not counted with it.
            const QRect r = sceneRect(item).toRect().adjusted(8, 2, -8, -2);
            QHash<QRgb, int> counts;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    ++counts[shot.pixel(x, y)];
            // There must be at least one pixel in the count, so the item needs a size larger than
            // what was cut off.
            QRgb bar = counts.begin().key();
            // `bar` is a key that is already in the table, so looking it up here adds no entry
            // while the table is being gone through.
            for (auto it = counts.begin(); it != counts.end(); ++it)
                if (it.value() > counts[bar]) bar = it.key();
            // Starts at 1, the ratio of a colour with itself. Smoothed edges of the letters lie
            // between text and bar and give less, so the largest ratio belongs to the full colour
            // of the text.
            double best = 1;
            for (auto it = counts.begin(); it != counts.end(); ++it)
                best = std::max(best, contrast(QColor(it.key()), QColor(bar)));
            return best;
        };
        const double highlighted = measured(about), plain = measured(quit);
        QVERIFY2(highlighted >= 4.5,
                 qPrintable(QStringLiteral("highlighted %1:1").arg(highlighted)));
        QVERIFY2(plain >= 4.5, qPrintable(QStringLiteral("not highlighted %1:1").arg(plain)));
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!find<QObject>("appMenu")->property("visible").toBool());
    }

    // The answer of a check shows where the user looks: the page scrolls to its card.
    // An action's result card lands fully in view, on the page that shows it: the answers of
    // the checks and of closing the session, and the error that "Get help" was asked about.
    void aResultShowsInView_data() {
        // `page` and `button` say what is pressed and where, `fails` how the command ends,
        // `shownOn` and `card` where its answer must appear. "Get help" is the case in which the
        // two pages differ: it leads to the Help page.
        QTest::addColumn<LibraryModel::Page>("page");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<LibraryModel::Page>("shownOn");
        QTest::addColumn<QString>("card");
        using P = LibraryModel::Page;
        QTest::newRow("Settings, check passed")
            << P::Settings << "checkCompatibility" << false << P::Settings << "noticeCard";
        QTest::newRow("Settings, check failed")
            << P::Settings << "checkCompatibility" << true << P::Settings << "errorCard";
        QTest::newRow("Settings, session closed")
            << P::Settings << "closeSession" << false << P::Settings << "noticeCard";
        QTest::newRow("Help, check passed")
            << P::Help << "checkMac" << false << P::Help << "noticeCard";
        QTest::newRow("Help, check failed")
            << P::Help << "checkMac" << true << P::Help << "errorCard";
        QTest::newRow("Library, Get help")
            << P::Library << "getHelp" << true << P::Help << "errorCard";
        QTest::newRow("Settings, Get help")
            << P::Settings << "getHelp" << true << P::Help << "errorCard";
    }
    // Opens the page, scrolls down to the button as a user would, presses it and then asks whether
    // the answer came into view by itself, though the page had been scrolled away from it.
    void aResultShowsInView() {
        QFETCH(LibraryModel::Page, page);
        QFETCH(QString, button);
        QFETCH(bool, fails);
        QFETCH(QString, card);
        const auto file = *dir / "command.sh";
        // The same script is run for whichever command the button starts, so the outcome depends
        // on the row alone.
        writeScript(file,
                    fails ? "echo 'ERROR: Rosetta is not installed.'; exit 1" : "echo 'Done…'");
        // Written before the window opens: without this file the button that closes the session is
        // disabled, as settingsButtonsFollowTheState() shows.
        writeText(runtime().server(), ""); // an environment to close the session of
        open(QString::fromStdString(file.string()));
        // "Get help" is on the card of an error that is already there.
        if (button == u"getHelp") {
            // This failing run is there to produce the card with the "Get help" button; the rows
            // for that button all have `fails` set.
            delegate->model().run(Action::check);
            QTRY_VERIFY_WITH_TIMEOUT(!delegate->model().busy(), 10000);
        }
        delegate->model().setPage(page);
        if (button == u"checkCompatibility") {
            // The button lies in the section that starts closed, and shown() would not find it
            // until the section is open.
            auto* header = find("disclosure-Advanced & diagnostics");
            QTest::mouseClick(window, Qt::LeftButton, {},
                              header->mapToScene(QPointF(20, 8)).toPoint());
        }
        auto* pressed = shown(qPrintable(button));
        QTRY_VERIFY(pressed && pressed->isVisible());
        // Scrolled down to the button, as with the wheel.
        auto* flick = pressed->parentItem();
        // Climbs to the nearest ancestor with a `contentY`, which is the scrolling view. An item
        // outside any such view would take this past the last parent, so it is for items on a
        // page.
        while (!flick->property("contentY").isValid())
            flick = flick->parentItem();
        // Measured within the view's contents and not the scene, so the value does not depend on
        // how far the page is scrolled at the moment.
        const double bottom = pressed
                                  ->mapToItem(flick->property("contentItem").value<QQuickItem*>(),
                                              QPointF(0, pressed->height()))
                                  .y();
        // Puts the button's lower edge 24 above the bottom of the view: for an edge at 1000 in a
        // view 800 high the page scrolls to 224. A button that is in view from the start would
        // give a negative number, so 0 is the least.
        flick->setProperty("contentY", std::max(0.0, bottom + 24 - flick->height()));
        QTRY_VERIFY(inside(pressed, flick));
        QTest::mouseClick(window, Qt::LeftButton, {}, sceneRect(pressed).center().toPoint());
        // Closing a session asks before it starts anything; the other buttons start their work at
        // once.
        if (button == u"closeSession") clickAlertButton("alertConfirm");
        QTRY_VERIFY_WITH_TIMEOUT(!delegate->model().busy(), 10000);
        QTEST(delegate->model().page(), "shownOn");
        QTRY_VERIFY(shown(qPrintable(card)));
        auto* answer = shown(qPrintable(card));
        // The view found from the pressed button is used for the answer too, even when that is on
        // another page, because the pages are shown in one scrolling view.
        QTRY_VERIFY2(inside(answer, flick), qPrintable(QStringLiteral("card at %1..%2, view 0..%3")
                                                           .arg(sceneRect(answer).top())
                                                           .arg(sceneRect(answer).bottom())
                                                           .arg(sceneRect(flick).bottom())));
        // And stays there once everything after the command has settled.
        QTest::qWait(300);
        // Checked once more without polling: a later change of layout, such as a busy state
        // ending, could push the card out again after the first check had passed.
        QVERIFY2(inside(answer, flick), qPrintable(QStringLiteral("card at %1..%2, view 0..%3")
                                                       .arg(sceneRect(answer).top())
                                                       .arg(sceneRect(answer).bottom())
                                                       .arg(sceneRect(flick).bottom())));
    }

    // A page opens at its top, whatever the page before was scrolled to.
    void aNewPageStartsAtTheTop() {
        // Goes from Help to Settings to Library within one scrolling view, whose position would
        // carry over from page to page if nothing reset it.
        open(QStringLiteral("/usr/bin/true"),
             QStringLiteral("error")); // pages taller with the error
        delegate->model().setPage(LibraryModel::Page::Help);
        auto* flick = find("helpPage")->parentItem();
        while (!flick->property("contentY").isValid())
            flick = flick->parentItem();
        // There must be more than 100 to scroll, or the position set next would be beyond the end
        // and prove nothing.
        QTRY_VERIFY(flick->property("contentHeight").toDouble() > flick->height() + 100);
        flick->setProperty("contentY", 100.0);
        // The position is compared right after setPage(), with no wait, so a page may not appear
        // scrolled even for a moment. It is then moved to 36 so that the next page again has
        // something to reset.
        for (auto page : {LibraryModel::Page::Settings, LibraryModel::Page::Library}) {
            delegate->model().setPage(page);
            QCOMPARE(flick->property("contentY").toDouble(), 0.0);
            flick->setProperty("contentY", 36.0);
        }
    }

    // At 0 % the download bar is still there to see: its track's outline stands out from the
    // guide card at 3:1 at least (the contrast asked of a control's parts).
    void emptyDownloadBarIsVisible() {
        // Starts from the files of a finished installation, then puts in a manifest with 0 of 1000
        // bytes and takes the game's file away, which together make the stage "downloading".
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
        // One point 4 above the bar gives the card, one on the bar's top row gives the outline,
        // both at the middle of its width, away from rounded ends.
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
        // Plays through one start of Steam in a single window: no update, a download with its
        // amounts, a stall, the end, and then a second start that fails.
        writeStage(QStringLiteral("signIn"));
        const auto log = runtime().steam().parent_path() / "logs/bootstrap_log.txt";
        const std::string stamp = "[2025-03-11 14:44:21] ";
        // Already in the log before the window opens. After Steam is started this line must not be
        // taken for news of the present start, which is checked before anything new is written.
        writeText(log, stamp + "Update complete, launching Steam...\n"); // an earlier session's
        open(QStringLiteral("/usr/bin/true"));
        auto& model = delegate->model();
        auto* watch = model.steamUpdateObject();
        // Steam appends to its log; a read may still land between two of its lines.
        const auto steamWrites = [&](const std::string& lines) {
            // The stream is a temporary, so the file is closed, and its text is on disk, when the
            // statement ends. It appends, because the log goes on growing and earlier lines stay.
            std::ofstream(log, std::ios::binary | std::ios::app) << lines;
            QSignalSpy read(watch, &SteamUpdateWatch::changed);
            // Each poll asks the model to refresh before it looks for the signal, so reading does
            // not depend on the program's own timer. Writing an empty string therefore just means
            // "have the log read again".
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
        // The log counts in units of 1024 bytes and the page in millions: 49,416 x 1024 is
        // 50,601,984, shown as 50.6 MB, and 494,168 x 1024 is 506,028,032, shown as 506.0 MB.
        QCOMPARE(text("steamUpdateText"), QStringLiteral("50.6 MB of 506.0 MB"));
        QTest::qWait(2100); // a rate needs two amounts some time apart
        // The thousands are set apart by spaces this time, by commas before and by full stops
        // further on, as the language of Steam decides. Read rightly this is exactly half, so the
        // bar must fill half of its track.
        steamWrites(stamp + "Downloading update (247 084 of 494 168 KB)...\n");
        auto* bar = find("steamUpdateBar");
        QTRY_VERIFY(std::abs(bar->width() / bar->parentItem()->width() - 0.5) < 0.01);
        // Only the beginning and the end are compared: the time left comes from a rate measured on
        // the real clock and differs from run to run.
        QVERIFY2(text("steamUpdateText").startsWith(QStringLiteral("253.0 MB of 506.0 MB, ")) &&
                     text("steamUpdateText").endsWith(QStringLiteral(" left")),
                 qPrintable(text("steamUpdateText")));
        QVERIFY(inside(find("steamUpdateText"), find("steamUpdate")));

        // With an interval of one millisecond the silence since the last line already counts as a
        // stall, which saves waiting for the real one.
        watch->setStallInterval(std::chrono::milliseconds(1));
        steamWrites("");
        QTRY_VERIFY(shown("steamUpdateStall"));
        // Put back before the next lines are written, or the new progress would be called stalled
        // again at once.
        watch->setStallInterval(SteamUpdateWatch::stallAfter);
        // The final lines are in German, so the end of the update has to be recognised without the
        // English words.
        steamWrites(stamp + "Downloading update (494.168 von 494.168 KB)...\n" + stamp +
                    "Update abgeschlossen, Steam wird gestartet...\n");
        QTRY_VERIFY(!shown("steamUpdateStall"));
        QTRY_COMPARE(text("steamUpdateTitle"), QStringLiteral("Steam is starting…"));
        QVERIFY(!bar->isVisible());

        // Another start whose download fails: the internet's, said as such.
        model.run(Action::steam);
        // The second start begins after the first has ended, and its lines stand below those of
        // the first in the same log, so the page must judge by the newest.
        QTRY_VERIFY(!model.busy());
        steamWrites(stamp + "Downloading update (100 of 494,168 KB)...\n" + stamp +
                    "Download failed: http error 0 (…)\n");
        QTRY_VERIFY(shown("steamUpdateFailure"));
        QVERIFY(!find("steamUpdate")->isVisible());
        // Tests the part of the text that matters to the user and leaves the rest of the wording
        // free.
        QVERIFY(text("steamUpdateFailure").contains(QStringLiteral("internet connection")));
    }

    // Notes on a stalled download short of disk space leave the download's progress in view.
    void downloadCardsLeaveTheProgressInView() {
        // Brings up both notes at once, the most that can be added above the progress, and checks
        // that the bar and its text are still in view without scrolling.
        writeStage(QStringLiteral("ready"));
        // 9,000,000,000,000,000 bytes are 9000 terabytes, more than the disk of a machine running
        // this will have free, so the note about space appears wherever the test runs.
        writeText(runtime().steam().parent_path() / "steamapps/appmanifest_1466860.acf",
                  "\"AppState\" { \"StateFlags\" \"1026\" \"BytesDownloaded\" \"12884901888\" "
                  "\"BytesToDownload\" \"9000000000000000\" }\n");
        fs::remove(runtime().game());
        // Held in a variable for the whole test, so that a process from the game's engine is there
        // while the page looks at the download.
        const auto steam = liveGame();
        open(QStringLiteral("/usr/bin/true"));
        // With an interval of zero any download that has not moved since the last look counts as
        // stalled, and the refresh below is that look.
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

    // Patch day on the Library page: the update in words, and the way on for a build the
    // optimizations were not validated for.
    void patchDayCard() {
        // The game's file stays in place and just the manifest changes, so the stage remains
        // "ready" while an update is waiting. The two must not be mixed up with a first download.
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
        // The bar's row is hidden, not empty: an update that waits has no progress to show yet.
        QVERIFY(!find("gameUpdateBar")->parentItem()->isVisible());
        QVERIFY(!find("optimizationsOff")->isVisible());
        auto* button = find("playPlain");
        QVERIFY(button->isVisible());
        QTRY_VERIFY(inside(button, card));
        // Playing without the optimizations goes through the same kind of command as playing with
        // them, and the notice is what tells them apart here.
        QTest::mouseClick(window, Qt::LeftButton, {}, sceneRect(button).center().toPoint());
        QTRY_COMPARE(delegate->model().notice(),
                     QStringLiteral("Your game is opening through Steam without the "
                                    "optimizations. If Steam asks for confirmation, choose Play."));
    }

    // Tab from where the focus is until it reaches `item`; false when it never does.
    bool tabTo(QQuickItem* item) {
        // Presses nothing when the item already has the focus. The limit of 40 ends the walk when
        // Tab goes round in a circle that does not include the item, so the test fails instead of
        // hanging.
        for (int i = 0; i < 40 && window->activeFocusItem() != item; ++i)
            QTest::keyClick(window, Qt::Key_Tab);
        return window->activeFocusItem() == item;
    }

    // The help page's questions and the settings' advanced section are buttons: reached by Tab,
    // opened and closed by Space, Return and Enter and by assistive technology's press, and
    // read as buttons that expand, named by their title, with their state.
    void collapsiblesAreButtons() {
        // Uses the section headers as a keyboard user and as a screen reader would, and compares
        // both views of the state after each step: the entry's `expanded` and what the accessible
        // interface reports.
        open(QStringLiteral("/usr/bin/true"));
        QAccessible::setActive(true);
        delegate->model().setPage(LibraryModel::Page::Help);
        const char* questions[] = {
            "Steam is blank or hasn't appeared", "I can't find my game in Steam",
            "Steam finished, but Play now isn't showing", "My game updated and won't launch"};
        // Tab goes on from the header before, so this also shows that the questions can be reached
        // one after the other from the keyboard.
        for (const char* question : questions) {
            auto* header =
                shown(qPrintable(QStringLiteral("disclosure-") + QString::fromUtf8(question)));
            QVERIFY2(header && tabTo(header), question);
            QVERIFY(header->property("visualFocus").toBool());
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(header);
            QVERIFY(accessible);
            QCOMPARE(accessible->role(), QAccessible::Button);
            QCOMPARE(accessible->text(QAccessible::Name), QString::fromUtf8(question));
            QVERIFY2(accessible->state().expandable && accessible->state().focusable &&
                         accessible->state().focused,
                     qPrintable(QStringLiteral("%1 %2 %3")
                                    .arg(accessible->state().expandable)
                                    .arg(accessible->state().focusable)
                                    .arg(accessible->state().focused)));
            QVERIFY(!accessible->state().expanded);
            // The header is the button; the entry around it holds the state, so that is where
            // `expanded` is read.
            auto* entry = header->parentItem();
            // Each key flips the state. Starting closed, Space opens, Return closes and Enter
            // opens, so each key is seen to do something.
            const struct {
                int key;
                bool expanded;
            } presses[] = {{Qt::Key_Space, true}, {Qt::Key_Return, false}, {Qt::Key_Enter, true}};
            for (const auto& press : presses) {
                QTest::keyClick(window, Qt::Key(press.key));
                QCOMPARE(entry->property("expanded").toBool(), press.expanded);
                QCOMPARE(bool(accessible->state().expanded), press.expanded);
            }
            QVERIFY(accessible->actionInterface());
            // The entry is open after the three keys, so the press through the accessible
            // interface has to close it. That also leaves it closed before the next question is
            // looked for.
            accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            QVERIFY(!entry->property("expanded").toBool());
            QVERIFY(!accessible->state().expanded);
        }
        // The parent assistive technology walks up to lists the button among its children.
        auto* first = shown("disclosure-Steam is blank or hasn't appeared");
        // Asks for the first question again, after the loop used all of them, and keeps the
        // interface to compare with later ones.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(first);
        QAccessibleInterface* parent = accessible->parent();
        QVERIFY(parent);
        QVERIFY(parent->indexOfChild(accessible) >= 0);
        // Assistive technology activates again and again (AppKit on each query): the button keeps
        // its one interface and id, so a change of state reaches what a reader holds.
        const auto id = QAccessible::uniqueId(accessible);
        QAccessible::setActive(true);
        QAccessible::setActive(true);
        // Compares the pointer itself and the id: a new interface with the same name and state
        // would look right here and still leave a reader holding the old one.
        QCOMPARE(QAccessible::queryAccessibleInterface(first), accessible);
        QCOMPARE(QAccessible::uniqueId(QAccessible::queryAccessibleInterface(first)), id);

        delegate->model().setPage(LibraryModel::Page::Settings);
        auto* advanced = shown("disclosure-Advanced & diagnostics");
        // The focus was on the Help page when the page changed, so this also shows that Tab finds
        // its way onto the new page.
        QVERIFY(tabTo(advanced));
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY(find("resetEnvironment")->isVisible());
        QVERIFY(QAccessible::queryAccessibleInterface(advanced)->state().expanded);
    }

    // Every control on every page has a name for assistive technology.
    void everyControlHasAName() {
        // Opened with an error showing, so that the buttons on the error's card are among the
        // controls that are asked for a name.
        open(QStringLiteral("/usr/bin/true"), QStringLiteral("error"));
        QAccessible::setActive(true);
        for (auto page : {LibraryModel::Page::Library, LibraryModel::Page::Help,
                          LibraryModel::Page::Settings}) {
            delegate->model().setPage(page);
            QList<QQuickItem*> all;
            // A function that calls itself through its own variable, hence std::function. It turns
            // back at a hidden item, which leaves out everything beneath it, including the pages
            // not shown.
            std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
                if (!item->isVisible()) return;
                // Just the controls that Tab stops at are collected; plain items and the inner
                // parts of a control need no name of their own.
                if (item->inherits("QQuickControl") && item->activeFocusOnTab()) all << item;
                for (auto* child : item->childItems())
                    walk(child);
            };
            walk(window->contentItem());
            // Guards against a pass over nothing: if the walk stopped finding controls, the loop
            // below would have nothing to complain about.
            QVERIFY(all.size() > 5);
            for (auto* control : all) {
                QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
                QVERIFY2(accessible && !accessible->text(QAccessible::Name).isEmpty(),
                         qPrintable(QStringLiteral("%1: %2 %3")
                                        .arg(pageName(page), control->metaObject()->className(),
                                             control->objectName())));
            }
        }
    }

    // The licence texts are copied to where the test host's bundle keeps them, and before the
    // window opens, so the sheet shows the real document.
    void licenceSheet() {
        fs::create_directories(*dir / "app/Vantry.app/Contents/Resources");
        fs::copy(builtResources() / "Licenses", *dir / "app/Vantry.app/Contents/Resources/Licenses",
                 fs::copy_options::recursive);
        open(QStringLiteral("/usr/bin/true"));
        auto* sheet = find<QObject>("licenseSheet");
        delegate->model().primary(); // stage setup without the licence: the sheet opens
        QTRY_VERIFY(sheet->property("visible").toBool());
        QCOMPARE(sheet->property("width").toDouble(), 650.0);
        QCOMPARE(find("agree")->height(), 46.0);
        // Looks for words from the document itself, which shows that it was read and turned into
        // text, and that agreeing is possible for that reason.
        QVERIFY(
            alertText("licenseText").contains(QStringLiteral("developing, testing or evaluating")));
        QVERIFY(find("agree")->isEnabled());
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!sheet->property("visible").toBool());
        // Closing the sheet by the keyboard has to reach the model's flag too; with the flag left
        // set, the window and the model would disagree about whether it is open.
        QVERIFY(!delegate->model().showLicense());
    }

    // Agreeing needs the document read, not merely a file in its place.
    void licenceSheetWithoutItsDocument_data() {
        // Three ways of having no licence to read: no file, a file that is not RTF, and a folder
        // under the file's name, which exists but can't be read as a file.
        QTest::addColumn<QString>("placed");
        QTest::newRow("missing") << "";
        QTest::newRow("not an RTF document") << "file";
        QTest::newRow("a folder in its place") << "folder";
    }
    void licenceSheetWithoutItsDocument() {
        QFETCH(QString, placed);
        const auto licence =
            *dir / "app/Vantry.app/Contents/Resources/Licenses/Apple-GPTK-License.rtf";
        // The folder around it is made in every row, so that "missing" means the document alone is
        // missing.
        fs::create_directories(licence.parent_path());
        if (placed == QStringLiteral("file")) writeText(licence, "Plain words, no RTF header.\n");
        if (placed == QStringLiteral("folder")) fs::create_directories(licence);
        open(QStringLiteral("/usr/bin/true"));
        // Opened through the model's flag, without pressing the main button, because the sheet is
        // what is tested and not the way to it.
        delegate->model().setShowLicense(true);
        auto* sheet = find<QObject>("licenseSheet");
        QTRY_VERIFY(sheet->property("visible").toBool());
        QCOMPARE(alertText("licenseText"),
                 QStringLiteral("The license could not be opened. Please reinstall Vantry."));
        QVERIFY(!find("agree")->isEnabled());
    }

    // Return and Enter press a sheet's default button wherever the focus is inside it (the
    // licence text clicked into, a button tabbed to), as in an alert; Escape cancels.
    void sheetKeys_data() {
        // `focus` says where the focus is put before the key is pressed: empty leaves it where the
        // sheet put it, "tab" moves it to a button, and anything else is the name of an item to
        // click.
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("focus");
        QTest::newRow("licence, Return") << "licence" << int(Qt::Key_Return) << "";
        QTest::newRow("licence, Enter, in the text")
            << "licence" << int(Qt::Key_Enter) << "licenseText";
        QTest::newRow("licence, Return, on Not now") << "licence" << int(Qt::Key_Return) << "tab";
        QTest::newRow("diagnostics, Return") << "diagnostics" << int(Qt::Key_Return) << "";
        QTest::newRow("diagnostics, Enter, on Open log folder")
            << "diagnostics" << int(Qt::Key_Enter) << "tab";
    }
    void sheetKeys() {
        QFETCH(QString, sheet);
        QFETCH(int, key);
        QFETCH(QString, focus);
        const bool licence = sheet == QStringLiteral("licence");
        fs::create_directories(*dir / "app/Vantry.app/Contents/Resources");
        fs::copy(builtResources() / "Licenses", *dir / "app/Vantry.app/Contents/Resources/Licenses",
                 fs::copy_options::recursive);
        open(QStringLiteral("/usr/bin/true"));
        auto* popup = find<QObject>(licence ? "licenseSheet" : "diagnosticsSheet");
        if (licence)
            delegate->model().primary(); // stage setup: the sheet asks first
        else
            delegate->model().setShowDiagnostics(true);
        // Waits for `opened` and not just `visible`, since a key pressed while the sheet is still
        // coming up might not reach it.
        QTRY_VERIFY(popup->property("opened").toBool());
        if (focus == QStringLiteral("tab")) {
            // Tab on to the first button of the sheet, which is not the default one.
            for (int i = 0; i < 4 && !window->activeFocusItem()->inherits("QQuickAbstractButton");
                 ++i)
                QTest::keyClick(window, Qt::Key_Tab);
            QVERIFY(window->activeFocusItem()->property("visualFocus").toBool());
            // The focus must be on a button other than the default one, or the row would not show
            // that the key goes to the default button regardless.
            QVERIFY(window->activeFocusItem()->objectName() != (licence ? "agree" : "done"));
        } else if (!focus.isEmpty()) {
            auto* item = find(qPrintable(focus));
            QTest::mouseClick(window, Qt::LeftButton, {},
                              item->mapToScene(QPointF(40, 40)).toPoint());
            QTRY_COMPARE(window->activeFocusItem(), item);
        }
        // One key press for every row; what it did is read from the model and the disk below, not
        // from the button.
        QTest::keyClick(window, Qt::Key(key));
        QTRY_VERIFY(!popup->property("visible").toBool());
        if (licence) {
            // Agreed: the marker is written and setup starts.
            QVERIFY(fs::exists(*dir / "root/license-accepted"));
            QVERIFY(!delegate->model().showLicense());
        } else {
            QVERIFY(!delegate->model().showDiagnostics());
        }
    }

    // Without its document the licence cannot be agreed to, from the keyboard either; Escape
    // still closes the sheet without agreeing.
    void licenceReturnWithoutItsDocument() {
        // The licence files are not copied in this test, so the sheet opens with its message and a
        // disabled button.
        open(QStringLiteral("/usr/bin/true"));
        delegate->model().setShowLicense(true);
        auto* popup = find<QObject>("licenseSheet");
        QTRY_VERIFY(popup->property("opened").toBool());
        QTest::keyClick(window, Qt::Key_Return);
        // There is nothing to wait for when nothing should happen, so the sheet gets a tenth of a
        // second in which it could wrongly close.
        QTest::qWait(100);
        QVERIFY(popup->property("visible").toBool());
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!popup->property("visible").toBool());
        // The marker on disk is what counts as agreement, so its absence is checked besides the
        // model's flag.
        QVERIFY(!fs::exists(*dir / "root/license-accepted"));
        QVERIFY(!delegate->model().showLicense());
    }

    // No command has run in this window, so there are no details: the placeholder shows and there
    // is nothing to copy. diagnosticsFollowTheWorkingCommand() covers the sheet with contents.
    void diagnosticsSheet() {
        open(QStringLiteral("/usr/bin/true"));
        delegate->model().setShowDiagnostics(true);
        auto* sheet = find<QObject>("diagnosticsSheet");
        QTRY_VERIFY(sheet->property("visible").toBool());
        QCOMPARE(sheet->property("width").toDouble(), 640.0);
        QCOMPARE(find("done")->height(), 46.0);
        QVERIFY(find("detailsPlaceholder")->isVisible());
        QVERIFY(!find("copyDetails")->isEnabled());
        delegate->model().setShowDiagnostics(false);
        QTRY_VERIFY(!sheet->property("visible").toBool());
    }

    void pageSwitch_data() {
        QTest::addColumn<LibraryModel::Page>("page");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("nav");
        QTest::newRow("Library") << LibraryModel::Page::Library << "libraryPage"
                                 << "nav-Library";
        QTest::newRow("Help") << LibraryModel::Page::Help << "helpPage"
                              << "nav-Help";
        QTest::newRow("Settings") << LibraryModel::Page::Settings << "settingsPage"
                                  << "nav-Settings";
    }
    // The local `shown` hides the helper of that name, so items are looked up with find(). Each
    // comparison expects true for one name and false for the other two, so a page that stays
    // visible beside the new one fails.
    void pageSwitch() {
        QFETCH(LibraryModel::Page, page);
        QFETCH(QString, shown);
        QFETCH(QString, nav);
        open(QStringLiteral("/usr/bin/true"), QStringLiteral("ready"));
        delegate->model().setPage(page);
        for (const char* name : {"libraryPage", "helpPage", "settingsPage"})
            QCOMPARE(find(name)->isVisible(), shown == QString::fromUtf8(name));
        for (const char* name : {"nav-Library", "nav-Help", "nav-Settings"})
            QCOMPARE(find(name)->property("selected").toBool(), nav == QString::fromUtf8(name));
    }

    // Goes through what the buttons depend on: the stage, the presence of the Wine server and
    // whether a command is working.
    void settingsButtonsFollowTheState() {
        open(slowCommand());
        delegate->model().setPage(LibraryModel::Page::Settings);
        QVERIFY2(!find("settingsOpenSteam")->isEnabled(), "stage setup");
        QVERIFY2(!find("closeSession")->isEnabled(), "no Wine server yet");
        QCOMPARE(alertText("dataRoot"), QString::fromStdString((*dir / "root").string()));
        // The switch works from the keyboard, and looks disabled while a command works.
        auto* hud = find("hudSwitch");
        QVERIFY(hud->isEnabled());
        // The reason given matters: focus that arrives by Tab is shown with a ring, which is
        // checked below, whereas focus by a click is not.
        hud->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(window, Qt::Key_Space);
        QVERIFY(delegate->model().hud());
        QVERIFY(hud->findChild<QQuickItem*>(QStringLiteral("focusRing"))->isVisible());
        // The slow command keeps the model busy for two seconds, so the checks up to the wait must
        // need no long polling.
        delegate->model().run(Action::check);
        QVERIFY(!hud->isEnabled());
        QCOMPARE(hud->opacity(), 0.4);
        // The Help page's button is looked at during the same command and again afterwards, so it
        // is seen to come back and not just to be disabled.
        delegate->model().setPage(LibraryModel::Page::Help);
        QVERIFY(!find("checkMac")->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!delegate->model().busy(), 10000);
        QVERIFY(find("checkMac")->isEnabled());
    }

    // "Reset Windows and Steam…" in the advanced section asks first, with Cancel the default;
    // confirmed, the main button works on it, and afterwards the stage is what the disk shows.
    void resetFromTheSettings() {
        // Follows the whole way of a reset in one window: the question, Cancel by the keyboard,
        // the question again, the work and the end of it.
        writeStage(QStringLiteral("ready"));
        // Written after writeStage(), which empties the root first.
        writeText(*dir / "root/engine/bin/wineserver", ""); // the environment has been prepared
        const auto file = *dir / "reset.sh";
        // Two lines with a second after each, long enough for the polling below to see the main
        // button show one and then the other.
        writeScript(file, "echo 'Keeping your game and saves…'; sleep 1\n"
                          "echo 'Putting your game and saves back…'; sleep 1");
        open(QString::fromStdString(file.string()));
        QTRY_COMPARE(delegate->model().stage(), LibraryModel::Stage::Ready);
        delegate->model().setPage(LibraryModel::Page::Settings);
        auto* header = find("disclosure-Advanced & diagnostics");
        QTest::mouseClick(window, Qt::LeftButton, {}, header->mapToScene(QPointF(20, 8)).toPoint());
        auto* reset = find("resetEnvironment");
        QTRY_VERIFY(reset->isVisible());
        QVERIFY(reset->isEnabled());
        // Scrolled into view, as with the wheel: the page is taller than the window.
        auto* page = reset->parentItem();
        while (!page->property("contentY").isValid())
            page = page->parentItem();
        const double bottom = reset
                                  ->mapToItem(page->property("contentItem").value<QQuickItem*>(),
                                              QPointF(0, reset->height()))
                                  .y();
        // The same sum as in aResultShowsInView(): the button's lower edge ends up 24 above the
        // bottom of the view, and the position is not allowed below 0.
        page->setProperty("contentY", std::max(0.0, bottom + 24 - page->height()));
        QTRY_VERIFY(inside(reset, window->contentItem()));
        QCOMPARE(reset->property("text").toString(), QStringLiteral("Reset Windows and Steam…"));
        // Used twice, as the question must come again after it was cancelled. It returns once the
        // alert is visible.
        const auto press = [&] {
            QTest::mouseClick(
                window, Qt::LeftButton, {},
                reset->mapToScene(QPointF(reset->width() / 2, reset->height() / 2)).toPoint());
            QTRY_VERIFY(find<QObject>("alert")->property("visible").toBool());
        };
        press();
        QCOMPARE(alertText("alertMessage"),
                 QStringLiteral("Reset Windows and Steam for Age of Empires IV?"));
        QCOMPARE(alertText("alertInformative"),
                 QStringLiteral("Your installed game, your saves and your Steam sign-in are kept. "
                                "Steam is installed again; this takes a few minutes."));
        QCOMPARE(alertText("alertCancel"), QStringLiteral("Cancel"));
        QCOMPARE(alertText("alertConfirm"), QStringLiteral("Reset"));
        // The button that goes on is not the prominent one here, so a hasty Return cannot start
        // the reset.
        QVERIFY(find("alertCancel")->property("prominent").toBool());
        QVERIFY(!find("alertConfirm")->property("prominent").toBool());
        QTRY_VERIFY(sceneRect(find("alertConfirm")).right() <
                    sceneRect(find("alertCancel")).left());
        // Return answers with the default: Cancel, nothing starts.
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY(!find<QObject>("alert")->property("visible").toBool());
        QVERIFY(!delegate->model().busy());

        press();
        clickAlertButton("alertConfirm");
        // From here on the command works: the button that started it is disabled, and the progress
        // is followed on the Library page's main button.
        QTRY_VERIFY(delegate->model().busy());
        QVERIFY(!reset->isEnabled());
        delegate->model().setPage(LibraryModel::Page::Library);
        auto* button = find("primary-action");
        QTRY_COMPARE(button->property("text").toString(),
                     QStringLiteral("Keeping your game and saves…"));
        QTRY_COMPARE(button->property("text").toString(),
                     QStringLiteral("Putting your game and saves back…"));
        QTRY_VERIFY_WITH_TIMEOUT(!delegate->model().busy(), 10000);
        // The script changed nothing on disk, so the stage read afterwards is "ready" as before.
        QCOMPARE(delegate->model().stage(), LibraryModel::Stage::Ready);
        QCOMPARE(button->property("text").toString(), QStringLiteral("Play now"));
        QCOMPARE(alertText("noticeText"),
                 QStringLiteral("Windows and Steam were set up again, with your game, your saves "
                                "and your Steam sign-in. Steam is opening in a separate window."));
    }

    void updatesCard() {
        open(QStringLiteral("/usr/bin/true"));
        delegate->model().setPage(LibraryModel::Page::Settings);
        QVERIFY(find("updatesCard")->isVisible());
        QCOMPARE(alertText("updateStatus"),
                 QStringLiteral("Checks securely for new versions of Vantry."));
        auto* check = find("checkForUpdates");
        QVERIFY2(!check->isEnabled(), "the updater cannot check yet");
        scripted.updater->setCanCheckElsewhere(true);
        QTRY_VERIFY(check->isEnabled());
        QTest::mouseClick(window, Qt::LeftButton, {}, check->mapToScene(QPointF(20, 10)).toPoint());
        QCOMPARE(scripted.updater->userChecks, 1);

        auto* automatic = find("automaticUpdates");
        QTest::mouseClick(
            window, Qt::LeftButton, {},
            automatic->mapToScene(QPointF(automatic->width() / 2, automatic->height() / 2))
                .toPoint());
        QTRY_VERIFY(scripted.updater->automaticallyChecksForUpdates());
        QTRY_VERIFY(automatic->property("checked").toBool());

        scripted.delegate->didFindValidUpdate({QStringLiteral("1.2")});
        QCOMPARE(alertText("updateStatus"), QStringLiteral("Vantry 1.2 is available."));
        // False means that the relaunch need not wait, as no game is running, and with that the
        // installation has begun. The updater still says it can check, so the disabled button
        // shows that installing has the last word.
        QVERIFY(!scripted.delegate->shouldPostponeRelaunch([] {}));
        QVERIFY2(!check->isEnabled(), "disabled while installing, whatever canCheck says");

        // An action of the menu is no visual item, so it is looked up as a plain QObject and
        // triggered directly. It reaches the updater by its own way, which the count of 2 shows.
        auto* menuCheck = window->findChild<QObject*>(QStringLiteral("checkForUpdatesAction"));
        QVERIFY(menuCheck);
        QMetaObject::invokeMethod(menuCheck, "trigger");
        QCOMPARE(scripted.updater->userChecks, 2);

        // Without an updater the card goes away, and the menu's action must do nothing: the count
        // stays at 2.
        delegate->model().setUpdates(nullptr);
        QVERIFY(!find("updatesCard")->isVisible());
        QMetaObject::invokeMethod(menuCheck, "trigger");
        QCOMPARE(scripted.updater->userChecks, 2);
    }

    // An update that is ready has to wait for a running game, and meanwhile neither quitting nor
    // closing the window gets through.
    void quitRefusedWhileAnUpdateWaits() {
        open(QStringLiteral("/usr/bin/true"));
        auto game = liveGame();
        // True means the relaunch is put off. The live process is started before this is asked,
        // since the answer depends on it.
        QVERIFY(scripted.delegate->shouldPostponeRelaunch([] {}));
        QCOMPARE(delegate->model().notice(),
                 QStringLiteral(
                     "Update ready. Save and close your game and Steam; Vantry will then update."));

        QSignalSpy quit(qApp, &QCoreApplication::aboutToQuit);
        delegate->quit();
        QTRY_VERIFY(find<QObject>("alert")->property("visible").toBool());
        QCOMPARE(alertText("alertMessage"), QStringLiteral("Finish playing before updating"));
        QCOMPARE(
            alertText("alertInformative"),
            QStringLiteral(
                "Save and close your game and Steam. Vantry will keep the update ready for you."));
        // The alert is still open at this point, so this also covers closing the window while the
        // first refusal is being read.
        window->close();
        QVERIFY(window->isVisible());
        QCOMPARE(quit.count(), 0);

        ::kill(game->pid(), SIGKILL);
        // Waits for the killed process to be gone for good, because until it has been waited for
        // the system may still list it.
        game->wait();
        // With the game gone, closing is allowed, and being allowed starts the installation in the
        // same step, as the next check shows.
        QVERIFY(delegate->windowShouldClose());
        QVERIFY2(delegate->updates().installing(), "quitting now takes the gate");
    }

    void updaterMessagesUseTheAlert() {
        open(QStringLiteral("/usr/bin/true"));
        // A note has one button and no question, so the text alone is compared.
        scripted.present(
            Prompt::note(QStringLiteral("You're up to date"),
                         QStringLiteral("Vantry 1.0.0 is the newest version available.")));
        QTRY_VERIFY(find<QObject>("alert")->property("visible").toBool());
        QCOMPARE(alertText("alertMessage"), QStringLiteral("You're up to date"));
    }

    // Puts three things in each other's way: an open sheet, a question of the updater and a
    // question of the window. They must be shown one at a time, in the order in which they can be
    // answered.
    void theUpdateQuestionWaitsForTheOpenSheetAndQuestion() {
        open(QStringLiteral("/usr/bin/true"));
        delegate->model().setShowDiagnostics(true);
        std::vector<bool> answers;
        scripted.present({.message = QStringLiteral("Vantry 1.1 is ready to install."),
                          .informative = QStringLiteral("later text"),
                          .confirm = QStringLiteral("Install and Relaunch"),
                          .cancel = QStringLiteral("Later"),
                          .reply = [&](bool now) { answers.push_back(now); }});
        // Time enough for the question to appear wrongly over the sheet; there is no signal to
        // wait for when it rightly stays away.
        QTest::qWait(200);
        QVERIFY2(!find<QObject>("alert")->property("visible").toBool(), "never over an open sheet");

        // Closing the sheet is what lets the waiting question through; nothing asks again on the
        // updater's behalf.
        delegate->model().setShowDiagnostics(false);
        QTRY_VERIFY(find<QObject>("alert")->property("visible").toBool());
        QCOMPARE(alertText("alertMessage"), QStringLiteral("Vantry 1.1 is ready to install."));
        QCOMPARE(alertText("alertConfirm"), QStringLiteral("Install and Relaunch"));

        // A question of the window that comes meanwhile waits for this one's answer.
        delegate->model().stop();
        QTest::qWait(100);
        QCOMPARE(alertText("alertMessage"), QStringLiteral("Vantry 1.1 is ready to install."));
        clickAlertButton("alertCancel");
        // Exactly one answer, and it is no. A second entry would mean that the question's reply
        // was also called for the window's question that came next.
        QCOMPARE(answers, std::vector<bool>{false});
        QTRY_COMPARE(alertText("alertMessage"), QStringLiteral("Close this game's Steam session?"));
        QVERIFY(find<QObject>("alert")->property("visible").toBool());
        clickAlertButton("alertCancel");
        QTRY_VERIFY(!find<QObject>("alert")->property("visible").toBool());
        QVERIFY(!delegate->model().busy());
    }

    // The version and the messages come from outside the program, so tags in them must appear as
    // typed. The format is compared because a text set to guess its format would turn them into
    // markup.
    void feedTextsAreShownAsText() {
        open(QStringLiteral("/usr/bin/true"));
        scripted.delegate->didFindValidUpdate({QStringLiteral("<b>1.2</b>")});
        QCOMPARE(find<QQuickItem>("updateStatus")->property("textFormat").toInt(),
                 int(Qt::PlainText));
        scripted.present(
            Prompt::note(QStringLiteral("Vantry <b>1.2</b>"), QStringLiteral("<i>notes</i>")));
        QTRY_VERIFY(find<QObject>("alert")->property("visible").toBool());
        for (const char* name : {"alertMessage", "alertInformative"})
            QCOMPARE(find<QQuickItem>(name)->property("textFormat").toInt(), int(Qt::PlainText));
    }

    void gameRowsOnlyForSeveralGames() {
        open(QStringLiteral("/usr/bin/true"));
        QVERIFY(!find("game-aoe4"));
        // Takes the first window down and judges its warnings; the next open() then works in the
        // same folder, as init() has not run in between.
        cleanup();
        GameProfile other = GameProfile::aoeIV();
        other.id = "other";
        other.title = "Another Game";
        open(slowCommand(), std::nullopt, {GameProfile::aoeIV(), other});
        auto* row = find("game-other");
        QVERIFY(row && find("game-aoe4"));
        // Leaves the Library page first, so that the click on a game can be seen to do two things:
        // choose the game and go back to its page.
        delegate->model().setPage(LibraryModel::Page::Help);
        QTest::mouseClick(window, Qt::LeftButton, {}, row->mapToScene(QPointF(20, 10)).toPoint());
        QCOMPARE(delegate->model().profile().id, std::string("other"));
        QCOMPARE(delegate->model().page(), LibraryModel::Page::Library);
        delegate->model().run(Action::check);
        QVERIFY(!row->isEnabled());
        // While a command works the game must not change under it. The click lands on the other
        // game's row and the chosen one stays "other".
        QTest::mouseClick(window, Qt::LeftButton, {},
                          find("game-aoe4")->mapToScene(QPointF(20, 10)).toPoint());
        QCOMPARE(delegate->model().profile().id, std::string("other"));
        QTRY_VERIFY_WITH_TIMEOUT(!delegate->model().busy(), 10000);
    }

    // The window for a start that failed before there was a delegate. It has an engine of its own,
    // so the members of this class stay empty and cleanup() has no window to photograph.
    void catalogFailureShowsItsAlert() {
        QQmlApplicationEngine failing;
        // Set before load(), because initial properties are given to the root object as it is
        // made.
        failing.setInitialProperties({{"reason", QStringLiteral("This game profile is invalid.")}});
        failing.load(QUrl(QStringLiteral("qrc:/Vantry/CannotOpen.qml")));
        QVERIFY(!failing.rootObjects().isEmpty());
        auto* alertWindow = qobject_cast<QQuickWindow*>(failing.rootObjects().first());
        auto text = [&](const char* name) {
            return alertWindow->findChild<QObject*>(QString::fromUtf8(name))
                ->property("text")
                .toString();
        };
        QTRY_COMPARE(text("alertMessage"), QStringLiteral("Vantry couldn't open"));
        QCOMPARE(text("alertInformative"), QStringLiteral("This game profile is invalid."));
    }

    // Every new user walks through these: the button is resized with every new label, the
    // caption beside it changing in the same frame.
    void mainButtonFitsItsLabelThroughStageChanges() {
        open(slowCommand());
        auto* button = find("primary-action");
        QCOMPARE(delegate->model().stage(), LibraryModel::Stage::Setup);
        QTRY_VERIFY(fitsItsLabel(button));
        // The order makes the label longer and shorter by turns and comes back to "setup", so a
        // button that grows but does not shrink again fails.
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
            // Started just before the step that needs it and kept outside the loop, so the process
            // is still alive when the window looks at the stage.
            if (QByteArray(step.stage) == "running") game = liveGame();
            reachStage(QString::fromUtf8(step.stage));
            QCOMPARE(button->property("text").toString(), QString::fromUtf8(step.label));
            QTRY_VERIFY2(fitsItsLabel(button), step.stage);
        }
        game.reset();
        // Busy on and off: the longest working label, then the short one back.
        delegate->model().run(Action::check);
        // Compared at once, with no polling: the label must change in the call that starts the
        // command, while the width may follow a little later.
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
        // Stands for what an earlier launcher left behind in the folder for application data. It
        // must be there before the window opens, for the button that offers it to appear.
        writeText(*dir / "data/Pellmora/runtime-ready", "runtime-v1\n");
        const auto file = *dir / "download.sh";
        // Writes a progress of "0 0", neither an amount nor a size, and then sleeps, so the window
        // has both a working command and a progress file that tells it nothing.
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
        // Taken 8 from the right edge at half the height, which lies in the button's padding, so
        // neither the label nor the spinner is under it.
        const QColor background = image.pixelColor(
            button->mapToScene(QPointF(button->width() - 8, button->height() / 2)).toPoint());
        // In whole numbers this is about (232, 189, 110), the same gold the symbols' test looks
        // for. The tolerance of 2 covers rounding on the way to the screen.
        const QColor gold = QColor::fromRgbF(0.91f, 0.74f, 0.43f);
        QVERIFY2(std::abs(background.red() - gold.red()) <= 2 &&
                     std::abs(background.green() - gold.green()) <= 2 &&
                     std::abs(background.blue() - gold.blue()) <= 2,
                 qPrintable(background.name()));
        QVERIFY(contrast(label, background) >= 4.5);
        const QRect area =
            spinner->mapRectToScene(QRectF(0, 0, spinner->width(), spinner->height())).toRect();
        // The spinner turns, so the frame may catch it in any position. Counting dark pixels in
        // its rectangle works for all of them, where comparing single points would not.
        int black = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                black += c.red() + c.green() + c.blue() < 240; // at most a third of the gold
            }
        QVERIFY2(black >= 20, qPrintable(QStringLiteral("%1 dark spinner pixels").arg(black)));
        // The progress file has been read by now (every 250 ms), and said nothing yet.
        QTest::qWait(800);
        // The command must still be at work, or a hidden progress would prove nothing. The
        // script's two seconds leave room for the wait before this.
        QVERIFY(delegate->model().busy());
        QVERIFY(!find("setupProgress")->isVisible());
        QCOMPARE(delegate->model().command().progressText(), QString());
        QTRY_VERIFY_WITH_TIMEOUT(!delegate->model().busy(), 10000);
        QVERIFY(!spinner->isVisible());
    }

    // Texts from the disk, the catalog and commands are shown as they are, never as markup,
    // and long ones stay inside their cards.
    void textsAreLiteralAndStayInsideTheirCards() {
        // Gives the window texts that are too long and look like markup in the three places they
        // come from: the catalog, a message and a path on disk.
        GameProfile marked = GameProfile::aoeIV();
        marked.title = "<i>Ages</i> " + std::string(300, 'W');
        const auto longRoot =
            *dir / std::string(60, 'a') / std::string(60, 'b') / std::string(60, 'c');
        open(QStringLiteral("/usr/bin/true"), std::nullopt, {marked}, longRoot);
        auto* title = find("heroTitle");
        QCOMPARE(title->property("textFormat").toInt(), int(Qt::PlainText));
        QVERIFY(title->property("truncated").toBool());
        QVERIFY(inside(title, find("hero")));

        // The 600 letters have no space to break at, so the card has to break inside a word or the
        // text would run out at the side.
        const QString markup =
            QStringLiteral("<b>1.2</b> ") + QString(600, QLatin1Char('x')) + QStringLiteral(" end");
        delegate->model().setError(markup);
        delegate->model().setNotice(QStringLiteral("<a href='x'>link</a>"));
        auto* error = find("errorText");
        QTRY_VERIFY(error->isVisible());
        QCOMPARE(error->property("textFormat").toInt(), int(Qt::PlainText));
        QCOMPARE(find("noticeText")->property("textFormat").toInt(), int(Qt::PlainText));
        QCOMPARE(error->property("text").toString(), markup);
        auto* card = shown("errorCard");
        // More than 45 high means that the text has wrapped into several lines. Waiting for it
        // comes first, since the checks of position make sense only after the layout.
        QTRY_VERIFY(error->height() > 3 * 15);
        QVERIFY(inside(error, card));
        QVERIFY(inside(find("dismissError"), card));

        delegate->model().setPage(LibraryModel::Page::Settings);
        auto* advanced = find<QQuickItem>("disclosure-Advanced & diagnostics");
        QTest::mouseClick(window, Qt::LeftButton, {},
                          advanced->mapToScene(QPointF(20, 8)).toPoint());
        auto* path = find("dataRoot");
        QTRY_VERIFY(path->isVisible());
        QCOMPARE(path->property("text").toString(), QString::fromStdString(longRoot.string()));
        // The path must take more than one line, or the check that it stays inside the section
        // would pass without testing anything long.
        QTRY_VERIFY(path->property("lineCount").toInt() > 1);
        QVERIFY(inside(path, find("advanced")));
    }

    // Collapsible entries open tidy each time their page is shown.
    void collapsiblesCloseWhenTheirPageIsLeft() {
        open(QStringLiteral("/usr/bin/true"));
        delegate->model().setPage(LibraryModel::Page::Settings);
        auto* advanced = find<QQuickItem>("advanced");
        auto* header = find<QQuickItem>("disclosure-Advanced & diagnostics");
        QTest::mouseClick(window, Qt::LeftButton, {}, header->mapToScene(QPointF(20, 8)).toPoint());
        QVERIFY(advanced->property("expanded").toBool());
        // The two changes of page follow each other directly, so the section is closed by leaving
        // the page and not by time passing.
        delegate->model().setPage(LibraryModel::Page::Library);
        delegate->model().setPage(LibraryModel::Page::Settings);
        QVERIFY(!advanced->property("expanded").toBool());
        // The new page fades in rather than snapping.
        auto* column = find("contentColumn");
        // Read before anything has let the event loop run, while the fade is still at its
        // beginning; the end of it is then waited for.
        QVERIFY(column->opacity() < 1);
        QTRY_COMPARE(column->opacity(), 1.0);
    }

    // One alert at a time: a message that comes while a question is open waits for its answer,
    // and the session question's default is Cancel, the destructive button never prominent.
    void aMessageWaitsForTheOpenQuestion() {
        // Goes through two alerts with the keyboard: the question about the session, which Return
        // must answer with Cancel, and the message that was waiting behind it.
        open(QStringLiteral("/usr/bin/true"));
        delegate->model().stop();
        QTRY_VERIFY(find<QObject>("alert")->property("visible").toBool());
        QVERIFY(find("alertCancel")->property("prominent").toBool());
        QVERIFY(!find("alertConfirm")->property("prominent").toBool());
        QVERIFY(find("alertConfirm")->property("destructive").toBool());
        // The default Cancel is the trailing button, "Close session" before it.
        QTRY_VERIFY(sceneRect(find("alertConfirm")).right() <
                    sceneRect(find("alertCancel")).left());
        // Asked for while the question is open, so it has to queue. The short wait afterwards
        // gives it the chance to push in wrongly.
        delegate->about();
        QTest::qWait(100);
        QCOMPARE(alertText("alertMessage"), QStringLiteral("Close this game's Steam session?"));
        // Return answers with the default button: Cancel, so no command starts.
        QTest::keyClick(window, Qt::Key_Return);
        QVERIFY(!delegate->model().busy());
        QTRY_COMPARE(alertText("alertMessage"), QStringLiteral("Vantry"));
        QVERIFY(find<QObject>("alert")->property("visible").toBool());
        // The one button of a message becomes the prominent one again, although the question
        // before it had given that to Cancel. The alert is used for both, so each part of its
        // state must be set anew.
        QVERIFY(find("alertConfirm")->property("prominent").toBool());
        QVERIFY(!find("alertCancel")->isVisible());
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY(!find<QObject>("alert")->property("visible").toBool());
    }

    // As on a Mac, the default button is the trailing one, whichever of the two it is, and
    // Return presses it.
    void theDefaultButtonIsTrailing_data() {
        QTest::addColumn<bool>("confirmIsDefault");
        QTest::newRow("going on is the default") << true;
        QTest::newRow("cancel is the default") << false;
    }
    // The same alert with the default on either side. The row decides which button is expected at
    // the end of the line, and the rest of the test speaks only of the leading and the trailing
    // one.
    void theDefaultButtonIsTrailing() {
        QFETCH(bool, confirmIsDefault);
        open(QStringLiteral("/usr/bin/true"));
        std::vector<bool> answers;
        scripted.present({.message = QStringLiteral("Vantry 1.1 is ready to install."),
                          .informative = QStringLiteral("later text"),
                          .confirm = QStringLiteral("Install and Relaunch"),
                          .cancel = QStringLiteral("Later"),
                          .confirmIsDefault = confirmIsDefault,
                          .reply = [&](bool now) { answers.push_back(now); }});
        QTRY_VERIFY(find<QObject>("alert")->property("visible").toBool());
        auto* trailing = find(confirmIsDefault ? "alertConfirm" : "alertCancel");
        auto* leading = find(confirmIsDefault ? "alertCancel" : "alertConfirm");
        QVERIFY(trailing->property("prominent").toBool());
        QVERIFY(!leading->property("prominent").toBool());
        // Side by side with the usual gap, the default one ending where the texts end (once
        // the row has been laid out for this alert's buttons).
        QTRY_COMPARE(sceneRect(leading).right() + 10, sceneRect(trailing).left());
        // The prominent button ends where the message ends, so the row of buttons is aligned with
        // the texts and not centred below them.
        QCOMPARE(sceneRect(trailing).right(), sceneRect(find("alertMessage")).right());
        QCOMPARE(sceneRect(leading).top(), sceneRect(trailing).top());
        QTest::keyClick(window, Qt::Key_Return);
        // The answer is the default itself: yes where going on is the default and no where Cancel
        // is, and it must come exactly once.
        QCOMPARE(answers, std::vector<bool>{confirmIsDefault});
        QTRY_VERIFY(!find<QObject>("alert")->property("visible").toBool());
    }

    // Where the platform shows the alerts (a Mac's NSAlert), the queue hands it one alert at a
    // time, never inside the call that asked, and its answer goes where the window's would; the
    // window's own alert stays closed.
    void platformAlertsTakeTheWindowsPlace() {
        // Keeps copies of the parts to compare, because the prompt is handed over by reference and
        // for the length of the call.
        struct Shown {
            QString message, confirm, cancel;
            bool confirmIsDefault, destructive;
        };
        // Hides the helper of the same name within this test. It fills in the order in which the
        // alerts were presented.
        std::vector<Shown> shown;
        bool answer = false;
        // The presenter is set before the QML is loaded, so the window knows from its first
        // binding that it is not the one to show alerts.
        beforeLoad = [&](AppDelegate& appDelegate, QQmlEngine&) {
            appDelegate.presentAlertsWith([&](const Prompt& prompt) {
                shown.push_back({prompt.message, prompt.confirm, prompt.cancel,
                                 prompt.confirmIsDefault, prompt.destructive});
                return answer;
            });
        };
        open(slowCommand());
        QVERIFY(!delegate->windowAlerts());
        delegate->model().stop();
        delegate->about();
        // Two alerts have been asked for and none shown yet: presenting waits for the event loop,
        // so a platform alert that blocks cannot hold up the code that asked.
        QVERIFY(shown.empty());
        QTRY_COMPARE(shown.size(), size_t(2));
        QCOMPARE(shown[0].message, QStringLiteral("Close this game's Steam session?"));
        QCOMPARE(shown[0].confirm, QStringLiteral("Close session"));
        QCOMPARE(shown[0].cancel, QStringLiteral("Cancel"));
        QVERIFY(!shown[0].confirmIsDefault);
        QVERIFY(shown[0].destructive);
        QCOMPARE(shown[1].message, QStringLiteral("Vantry"));
        QCOMPARE(shown[1].cancel, QString());
        QVERIFY(!delegate->model().busy()); // "Cancel": no command
        // From now on the presenter says yes. It reads this variable on each call, so the next
        // question gets the new answer.
        answer = true;
        delegate->model().stop();
        QTRY_VERIFY(delegate->model().busy()); // "Close session": the command runs
        QCOMPARE(shown.size(), size_t(3));
        QVERIFY(!find<QObject>("alert")->property("visible").toBool());
        QTRY_VERIFY_WITH_TIMEOUT(!delegate->model().busy(), 10000);
    }

    // Symbols are the bundled icon font's glyphs here; where the engine has the system's own
    // (a Mac's, drawn by AppKit), each is an image of the symbol's size in the symbol's colour.
    // Then a drawing of our own stands in for AppKit's: an oval a fifth wider than its size.
    void systemSymbolsAreImagesInTheirColour() {
        // Has two halves with a window each: first the symbols this platform has by itself, then
        // the same symbols from a drawing the test supplies, so the image path is covered without
        // a Mac too.
        open(QStringLiteral("/usr/bin/true"));
        QVERIFY(delegate->windowAlerts());
        auto* image = brandSymbolImage();
        QVERIFY(image);
        // The glyph is the first child of the symbol's item and the image comes after it. Exactly
        // one of the two is meant to be visible.
        auto* glyph = qobject_cast<QQuickItem*>(image->parentItem()->childItems().first());
        if constexpr (native::available) {
            // AppKit's game controller at 22 points, drawn in gold.
            QVERIFY(image->isVisible() && !glyph->isVisible());
            // Between half and twice the 22 points asked for, as the proportions of a system
            // symbol are not known here to the pixel.
            QVERIFY2(
                image->width() >= 11 && image->width() <= 44 && image->height() >= 11 &&
                    image->height() <= 44,
                qPrintable(QStringLiteral("%1 x %2").arg(image->width()).arg(image->height())));
            const QImage shot = window->grabWindow();
            // A grabbed frame has the screen's real pixels, so on a display with a ratio of 2 a
            // rectangle at 10 with a width of 22 is read from 20 and is 44 wide.
            const QRect area = QRectF(sceneRect(image).topLeft() * shot.devicePixelRatio(),
                                      sceneRect(image).size() * shot.devicePixelRatio())
                                   .toRect();
            int gold = 0;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x) {
                    const QColor c = shot.pixelColor(x, y);
                    gold += std::abs(c.red() - 232) <= 3 && std::abs(c.green() - 189) <= 3 &&
                            std::abs(c.blue() - 110) <= 3;
                }
            QVERIFY2(gold >= 20, qPrintable(QStringLiteral("%1 gold pixels").arg(gold)));
        } else {
            QVERIFY(!image->isVisible());
            // The image has no address at all, so nothing is requested from a provider that does
            // not exist, which would give a warning.
            QCOMPARE(image->property("source").toUrl(), QUrl());
            QVERIFY(glyph->isVisible());
            QCOMPARE(glyph->property("text").toString(), QStringLiteral("sports_esports"));
        }
        // After this the first window's items are gone, and both `image` and `glyph` must be
        // looked up again. init() does not run, so the function set below stays for the next
        // open().
        cleanup();

        std::vector<std::tuple<QString, double, double>> drawn;
        beforeLoad = [&](AppDelegate&, QQmlEngine& made) {
            // The engine takes ownership of the provider and deletes it, so the plain `new` has no
            // matching delete here. It has to be added before the QML asks for its first image.
            made.addImageProvider(
                QStringLiteral("symbols"),
                new SymbolImages([&](const QString& name, double points, double scale) {
                    drawn.emplace_back(name, points, scale);
                    // Rounded up, so nothing is cut off: 22 points at a scale of 1 give 26.4, that
                    // is 27, by 22 pixels. An uneven shape also shows whether the view keeps the
                    // symbol's proportions.
                    QImage mask(int(std::ceil(points * 1.2 * scale)),
                                int(std::ceil(points * scale)),
                                QImage::Format_ARGB32_Premultiplied);
                    mask.fill(Qt::transparent);
                    QPainter painter(&mask);
                    painter.setPen(Qt::NoPen);
                    // Black serves as a mask: only how much each pixel is covered matters, and the
                    // gold seen later has to come from the provider's colouring.
                    painter.setBrush(Qt::black);
                    painter.drawEllipse(mask.rect());
                    return mask;
                }));
        };
        open(QStringLiteral("/usr/bin/true"));
        image = brandSymbolImage();
        QVERIFY(image && image->isVisible());
        // The scale of 1 is that of the offscreen screen. Finding this exact entry shows that
        // name, size and scale all came through from the view.
        QVERIFY(std::find(drawn.begin(), drawn.end(),
                          std::tuple(QStringLiteral("gamecontroller.fill"), 22.0, 1.0)) !=
                drawn.end());
        // The symbol's own size, 27 by 22 at 22 points, and nothing of the icon font.
        QCOMPARE(QSizeF(image->width(), image->height()), QSizeF(27, 22));
        // The item around the image takes the image's width too, so a label beside a wide symbol
        // is moved over and not covered.
        QCOMPARE(image->parentItem()->implicitWidth(), 27.0);
        glyph = qobject_cast<QQuickItem*>(image->parentItem()->childItems().first());
        QVERIFY(!glyph->isVisible());
        QCOMPARE(glyph->property("text").toString(), QString());
        // Filled in gold where the oval is, the sidebar showing through at its corner.
        const QImage shot = window->grabWindow();
        const QRect area = sceneRect(image).toRect();
        const QColor middle = shot.pixelColor(area.center());
        QVERIFY2(std::abs(middle.red() - 232) <= 2 && std::abs(middle.green() - 189) <= 2 &&
                     std::abs(middle.blue() - 110) <= 2,
                 qPrintable(middle.name()));
        // The corner of the rectangle lies outside the oval, so it must have the colour found two
        // pixels further left, where there is no image.
        QCOMPARE(shot.pixelColor(area.topLeft()), shot.pixelColor(area.topLeft() - QPoint(2, 0)));
        // Every symbol the views name was asked for, none of them unknown to the system's set.
        for (const char* name : {"square.grid.2x2.fill", "questionmark.circle",
                                 "slider.horizontal.3", "arrow.down.circle", "sparkles"})
            QVERIFY2(std::any_of(
                         drawn.begin(), drawn.end(),
                         [&](const auto& d) { return std::get<0>(d) == QString::fromUtf8(name); }),
                     name);
    }

    // What the views ask of the symbols' images: the colour (with its alpha) from the address,
    // the pixels per point from the size Qt asks for, and nothing for an address it can't read.
    void symbolImagesFromTheirAddress() {
        double askedScale = 0;
        // A drawing that notes the scale it was asked for. It returns a null image for "unknown",
        // as a system would for a name it does not have, and a full square for "play.fill".
        SymbolImages images([&](const QString& name, double points, double scale) {
            askedScale = scale;
            QImage mask(int(points * scale), int(points * scale),
                        QImage::Format_ARGB32_Premultiplied);
            mask.fill(name == QStringLiteral("play.fill") ? Qt::black : Qt::transparent);
            return name == QStringLiteral("unknown") ? QImage() : mask;
        });
        QSize size;
        // The address is colour, points and name. 80ff0000 puts the alpha first: red at about half
        // strength. 40 pixels asked for a symbol of 20 points make a scale of 2.
        const QImage image =
            images.requestImage(QStringLiteral("80ff0000/20/play.fill"), &size, QSize(40, 40));
        QCOMPARE(askedScale, 2.0);
        QCOMPARE(size, QSize(40, 40));
        QCOMPARE(image.size(), QSize(40, 40));
        const QColor pixel = image.pixelColor(10, 10);
        QCOMPARE(pixel.red(), 255);
        QCOMPARE(pixel.green(), 0);
        // The image keeps its colours multiplied by the alpha, and going there and back may cost
        // one step in rounding.
        QVERIFY(std::abs(pixel.alpha() - 0x80) <= 1);
        // With six digits and no alpha, and with no size asked for. The scale is then 1, so 16
        // points give 16 pixels.
        QCOMPARE(images.requestImage(QStringLiteral("e8bd6e/16/xmark"), &size, QSize()).size(),
                 QSize(16, 16));
        QCOMPARE(askedScale, 1.0);
        // In turn: a colour that is none, a size of zero, an empty name, and a name the drawing
        // does not know. The first three must be refused from the address alone.
        for (const char* bad :
             {"zz/20/play.fill", "ff0000/0/play.fill", "ff0000/20/", "ff0000/20/unknown"})
            QVERIFY2(images.requestImage(QString::fromUtf8(bad), &size, QSize(20, 20)).isNull(),
                     bad);
    }

    // Output that arrives while the diagnostics sheet is open is added to what it shows.
    void diagnosticsFollowTheWorkingCommand() {
        // The command prints while the sheet is already open, a tenth of a second apart, so the
        // lines arrive in several pieces and have to be added one by one.
        const auto file = *dir / "chatty.sh";
        writeScript(
            file,
            "for i in 1 2 3 4 5; do echo \"line $i\"; sleep 0.1; done; echo 'ERROR: done'; exit 1");
        open(QString::fromStdString(file.string()));
        delegate->model().setShowDiagnostics(true);
        delegate->model().run(Action::check);
        QTRY_VERIFY_WITH_TIMEOUT(!delegate->model().busy(), 10000);
        QVERIFY(
            delegate->model().command().details().startsWith(QStringLiteral("line 1\nline 2\n")));
        auto* rows = find("detailsRows");
        // Five lines and the error make six rows, one for each line of output.
        QTRY_COMPARE(rows->property("count").toInt(), 6);
        QVERIFY(!find("detailsPlaceholder")->isVisible());
        // The text starts at the heading's edge.
        QCOMPARE(rows->mapToScene(QPointF(0, 0)).x(),
                 find("detailsHeading")->mapToScene(QPointF(0, 0)).x());
        // Sends the button's signal directly, as what is tested is the copying. The clipboard must
        // get the full details and not just the rows in view.
        QMetaObject::invokeMethod(find("copyDetails"), "clicked");
        QCOMPARE(QGuiApplication::clipboard()->text(), delegate->model().command().details());
    }

    // The output is text to select: a drag across rows selects from where it started to where
    // it ends, which Edit ▸ Copy and the keyboard copy; Select All takes all of it.
    void diagnosticsTextIsSelectable() {
        // Here the command has ended before the sheet opens, so the rows no longer change while
        // the mouse is moving over them.
        const auto file = *dir / "chatty.sh";
        writeScript(file, "for i in 1 2 3 4 5; do echo \"line $i\"; done; exit 1");
        open(QString::fromStdString(file.string()));
        delegate->model().run(Action::check);
        QTRY_VERIFY_WITH_TIMEOUT(!delegate->model().busy(), 10000);
        delegate->model().setShowDiagnostics(true);
        auto* rows = find("detailsRows");
        QTRY_COMPARE(rows->property("count").toInt(), 5);
        // Asks the list for the item it made for a row. Null as long as it has made none, which is
        // why the test waits for the last row before using this.
        const auto rowItem = [&](int row) {
            QQuickItem* item = nullptr;
            QMetaObject::invokeMethod(rows, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, item),
                                      Q_ARG(int, row));
            return item;
        };
        // The point of a character position in the window, taken from where the row's text would
        // draw its cursor and moved one to the right, so that it lies clearly on that side of the
        // boundary.
        const auto at = [&](int row, int position) {
            QRectF cursor;
            QMetaObject::invokeMethod(rowItem(row), "positionToRectangle",
                                      Q_RETURN_ARG(QRectF, cursor), Q_ARG(int, position));
            return rowItem(row)->mapToScene(cursor.center() + QPointF(1, 0)).toPoint();
        };
        QTRY_VERIFY(find<QObject>("diagnosticsSheet")->property("opened").toBool());
        QTRY_VERIFY(rowItem(4) && rowItem(4)->isVisible());
        const QPoint from = at(1, 0), to = at(3, 6);
        QTest::mousePress(window, Qt::LeftButton, {}, from);
        // A stop halfway makes it a drag through the rows and not a jump from the first point to
        // the last.
        QTest::mouseMove(window, (from + to) / 2);
        QTest::mouseMove(window, to);
        QTest::mouseRelease(window, Qt::LeftButton, {}, to);
        // The row between start and end must be selected as a whole, though the mouse was neither
        // pressed nor released on it.
        QCOMPARE(rowItem(2)->property("selectedText").toString(), QStringLiteral("line 3"));

        // Emptied before each way of copying, so that a copy which does nothing cannot pass on the
        // text of the one before.
        QGuiApplication::clipboard()->clear();
        QMetaObject::invokeMethod(window, "copy"); // Edit ▸ Copy
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("line 2\nline 3\nline 4"));
        QGuiApplication::clipboard()->clear();
        QTest::keySequence(window, QKeySequence::Copy);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("line 2\nline 3\nline 4"));

        QMetaObject::invokeMethod(window, "selectAll"); // Edit ▸ Select All
        QMetaObject::invokeMethod(window, "copy");
        // The details end in a line break that the rows do not have, so it is trimmed before the
        // comparison.
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 delegate->model().command().details().trimmed());
    }

    // One window per user: a later start hands over to the first, which is asked to come
    // forward; once the first has gone (its lock with it), the next start is the first again.
    void oneWindowPerUser() {
        // Works on the lock alone, without a window. The folder is the test's own, so a program
        // that happens to run on the same machine does not interfere.
        const QString folder = QString::fromStdString((*dir / "run").string());
        const auto place = SingleInstance::placeIn(folder, folder);
        auto [role, first] = SingleInstance::claim(place);
        QCOMPARE(role, SingleInstance::Role::first);
        QVERIFY(first);
        QSignalSpy asked(first.get(), &SingleInstance::activationRequested);
        // A second claim while the first is held gets no instance: it has passed on its request,
        // and the caller's part is to end. The signal on the first shows that the request arrived.
        auto [secondRole, second] = SingleInstance::claim(place);
        QCOMPARE(secondRole, SingleInstance::Role::forwarded);
        QVERIFY(!second);
        QVERIFY(asked.wait(5000));
        // Destroying the first gives the place free, in the same way as when its program ends.
        first.reset();
        auto [againRole, again] = SingleInstance::claim(place);
        QCOMPARE(againRole, SingleInstance::Role::first);
        QVERIFY(again);
        // Without a folder the start goes on alone, and leaves nothing behind.
        const auto before = fs::current_path();
        // With no folder to put a lock in, the role is still "first" but there is no instance
        // behind it, so a caller must be ready for null. An empty path must not be read as the
        // current folder, where the lock would then turn up.
        auto [aloneRole, alone] = SingleInstance::claim(SingleInstance::placeIn({}, {}));
        QCOMPARE(aloneRole, SingleInstance::Role::first);
        QVERIFY(!alone);
        QVERIFY(!fs::exists(before / "Vantry.window.lock"));
    }

    // The way a user changes page, by a click, where pageSwitch() sets the page in the model. The
    // model and the item's own mark must both follow.
    void navigation() {
        open(QStringLiteral("/usr/bin/true"));
        QCOMPARE(delegate->model().page(), LibraryModel::Page::Library);
        auto* help = find("nav-Help");
        QVERIFY(help);
        QTest::mouseClick(window, Qt::LeftButton, {}, help->mapToScene(QPointF(20, 21)).toPoint());
        QCOMPARE(delegate->model().page(), LibraryModel::Page::Help);
        QVERIFY(help->property("selected").toBool());
        // Its width stays the same whichever item is selected: the dot keeps its place.
        QCOMPARE(help->width(), 140.0);
    }

    // The fonts travel inside the program (resources/fonts, compiled in): each file is there,
    // is the family and style the views ask for, and loads, whatever this machine has installed.
    void bundledFonts_data() {
        // The family and style are what the file says about itself, which can differ from its
        // name: Inter-SemiBold.otf calls its style "Semi Bold", and DejaVuSerif.ttf calls its own
        // "Book".
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("style");
        QTest::newRow("Inter") << "Inter-Regular.otf"
                               << "Inter"
                               << "Regular";
        QTest::newRow("Inter Medium") << "Inter-Medium.otf"
                                      << "Inter"
                                      << "Medium";
        QTest::newRow("Inter SemiBold") << "Inter-SemiBold.otf"
                                        << "Inter"
                                        << "Semi Bold";
        QTest::newRow("Inter Bold") << "Inter-Bold.otf"
                                    << "Inter"
                                    << "Bold";
        QTest::newRow("DejaVu Serif") << "DejaVuSerif.ttf"
                                      << "DejaVu Serif"
                                      << "Book";
        QTest::newRow("DejaVu Serif Bold") << "DejaVuSerif-Bold.ttf"
                                           << "DejaVu Serif"
                                           << "Bold";
        QTest::newRow("JetBrains Mono") << "JetBrainsMono-Regular.ttf"
                                        << "JetBrains Mono"
                                        << "Regular";
        QTest::newRow("JetBrains Mono Medium") << "JetBrainsMono-Medium.ttf"
                                               << "JetBrains Mono"
                                               << "Medium";
        QTest::newRow("symbols") << "MaterialIcons-Regular.ttf"
                                 << "Material Icons"
                                 << "Regular";
    }
    void bundledFonts() {
        QFETCH(QString, file);
        QFETCH(QString, family);
        QFETCH(QString, style);
        // The path starts with a colon, which is Qt's sign for data compiled into the program, so
        // a file on disk cannot take its place.
        QFile font(QStringLiteral(":/fonts/") + file);
        QVERIFY2(font.open(QIODevice::ReadOnly), qPrintable(file));
        const QByteArray data = font.readAll();
        // Made straight from the bytes, without the system's font list, so an installed font of
        // the same name can't hide a wrong or broken file. The size of 12 has no effect on the
        // names.
        const QRawFont raw(data, 12);
        QVERIFY(raw.isValid());
        QCOMPARE(raw.familyName(), family);
        QCOMPARE(raw.styleName(), style);
        // Adding the font to the program's list is a second way of loading it, the one that makes
        // a family available by name; a negative number means it was refused.
        const int id = QFontDatabase::addApplicationFontFromData(data);
        QVERIFY(id >= 0);
        const auto families = QFontDatabase::applicationFontFamilies(id);
        QVERIFY2(families.contains(family), qPrintable(families.join(u", ")));
        // Taken out again, so that the next row finds the list without this file and is judged on
        // its own.
        QFontDatabase::removeApplicationFont(id);
    }
};

// Every warning of the window's QML, so a test can see that none came.
QStringList& windowWarnings() {
    // Made on first use and kept to the end of the run. It is returned by reference because the
    // message handler adds to it and cleanup() takes its contents out.
    static QStringList warnings;
    return warnings;
}

// Sets the stage for all tests: the platform and the message handler first, then the application
// with its names, then the run. The result is 0 when no test failed.
int main(int argc, char** argv) {
    // Has to be set before the application object is made, which is when Qt chooses its platform;
    // it lets the tests run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Installing null returns the handler that was there before. It is kept in a static variable
    // because the function below must not capture anything to be usable as a plain function
    // pointer.
    static const QtMessageHandler standard = qInstallMessageHandler(nullptr);
    qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            // Warnings are noted and every message is passed on as well, so the output reads as it
            // would without this.
            if (type == QtWarningMsg) windowWarnings() << text;
            standard(type, context, text);
        });
    QGuiApplication app(argc, argv);
    // Names and version are set before any window: settings are stored under the names, and the
    // footer and its test both read the version.
    QCoreApplication::setOrganizationName(QStringLiteral("Vantry"));
    QCoreApplication::setApplicationName(QStringLiteral("Hollisk"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0"));
    // Tests close their windows, and with the usual setting the last one closed would ask the
    // application to quit while other tests still need its event loop.
    app.setQuitOnLastWindowClosed(false);
    WindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "WindowTest.moc"
