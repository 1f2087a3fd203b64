/*
 * Starts the offscreen application and gives each test its own delegate, QML engine and main
 * window over a temporary folder. init() makes the folder; the test may then write files or set
 * beforeLoad, and calls open() before using any helper that finds or clicks items, since those
 * read window. The message handler gathers warnings in one list for the whole program, which
 * cleanup() empties and checks after tearing the window down.
 */
#include "WindowFixture.h"

#include "PrivateSettings.h"
#include "Views/SymbolImages.h"
#include "Window/MainWindow.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QMetaEnum>
#include <QStringList>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

using namespace hollisk;
using namespace testing_support;

namespace {

// Every warning of the window's QML, so a test can see that none came.
QStringList& windowWarnings() {
    static QStringList warnings;
    return warnings;
}

// Relative luminance from 0 for black to 1 for white: each sRGB channel is made linear, then
// weighted by how bright the eye finds it.
double luminance(QColor c) {
    auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

} // namespace

std::unique_ptr<QGuiApplication> windowApplication(int& argc, char** argv) {
    // Has to be set before the application is constructed, because the platform plugin is chosen
    // there.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Installing a null handler returns the one in place, kept so that messages still get printed.
    // It is static so that the lambda can use it without a capture; a capturing lambda would not
    // convert to a handler pointer.
    static const QtMessageHandler standard = qInstallMessageHandler(nullptr);
    qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            if (type == QtWarningMsg) windowWarnings() << text;
            standard(type, context, text);
        });
    auto app = std::make_unique<QGuiApplication>(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Vantry"));
    QCoreApplication::setApplicationName(QStringLiteral("Hollisk"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0"));
    // Otherwise closing a test's window could ask the whole program to quit while later tests
    // still have to run.
    app->setQuitOnLastWindowClosed(false);
    return app;
}

void WindowFixture::init() {
    dir = std::make_unique<TempDir>();
    // Cleared so that a hook set by one test does not run in the next.
    beforeLoad = nullptr;
    usePrivateSettings(*dir / "config");
    qputenv("XDG_DATA_HOME", (*dir / "data").c_str());
}

void WindowFixture::cleanup() {
    // The picture needs a living window, so it is taken before the engine goes. The engine is then
    // destroyed ahead of the delegate that its QML was given.
    if (QTest::currentTestFailed() && window) keepPictureOfFailure();
    engine.reset();
    window = nullptr;
    delegate.reset();
    // No binding loops, no unknown types or properties: the QML warned about nothing.
    const auto warnings = std::exchange(windowWarnings(), {});
    QVERIFY2(warnings.filter(QStringLiteral("qrc:/Vantry")).isEmpty() &&
                 warnings.filter(QStringLiteral("Binding loop")).isEmpty(),
             qPrintable(warnings.join(QLatin1Char('\n'))));
}

// The catalog must not be empty, as its first game becomes the entry's current one. The scripted
// factory is reset before the delegate takes it, and beforeLoad runs while the engine exists but
// the window does not.
void WindowFixture::open(const QString& executable, std::optional<QString> preview,
                         std::vector<GameProfile> catalog, std::optional<fs::path> root) {
    const Entry entry{catalog, catalog.front(), root.value_or(*dir / "root")};
    Host host = testHost(*dir / "app");
    host.applicationSupport = *dir / "data";
    scripted = {};
    delegate = std::make_unique<AppDelegate>(entry, preview, host, executable, scripted.factory());
    engine = std::make_unique<QQmlApplicationEngine>();
    addPlatformSymbols(*engine); // as the program does: AppKit's on a Mac, nothing here
    if (beforeLoad) beforeLoad(*delegate, *engine);
    window = loadMainWindow(*engine, *delegate);
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
}

void WindowFixture::keepPictureOfFailure() const {
    // A data row's tag is added to the name, as in "sheetKeys-licence, Return", so that rows do
    // not overwrite each other's pictures.
    std::string name = QTest::currentTestFunction();
    if (const char* row = QTest::currentDataTag()) name += std::string("-") + row;
    const auto file = fs::temp_directory_path() / ("vantry-failed-" + name + ".png");
    if (window->grabWindow().save(QString::fromStdString(file.string())))
        qInfo("The window as the test failed: %s", file.c_str());
}

// Depth first, the item before its children; the first match wins, and null means there was none.
QQuickItem* WindowFixture::findVisual(QQuickItem* item, const QString& name) {
    if (item->objectName() == name) return item;
    for (auto* child : item->childItems())
        if (auto* found = findVisual(child, name)) return found;
    return nullptr;
}

QQuickItem* WindowFixture::shown(const char* name) const {
    QList<QQuickItem*> all;
    findAll(window->contentItem(), QString::fromUtf8(name), all);
    for (auto* item : all)
        if (item->isVisible()) return item;
    return nullptr;
}

QString WindowFixture::textOf(const char* name) const {
    auto* item = find<QObject>(name);
    return item ? item->property("text").toString() : QString();
}

void WindowFixture::clickAlertButton(const char* name) {
    auto* button = find(name);
    QVERIFY(button && button->isVisible());
    QTest::mouseClick(
        window, Qt::LeftButton, {},
        button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
}

void WindowFixture::scrollIntoView(QQuickItem* item) {
    // Climbs to the nearest ancestor with a contentY property, which is what marks a scrolling
    // page here.
    auto* page = item->parentItem();
    while (page && !page->property("contentY").isValid())
        page = page->parentItem();
    QVERIFY2(page, "the item is on no scrolling page");
    auto* content = page->property("contentItem").value<QQuickItem*>();
    const double top = item->mapToItem(content, QPointF(0, 0)).y();
    const double bottom = item->mapToItem(content, QPointF(0, item->height())).y();
    const double contentY = page->property("contentY").toDouble();
    // Leaves 24 pixels below or above the item. On a page 600 high at contentY 0, an item from 700
    // to 746 gives 746 + 24 - 600 = 170, which puts its bottom edge at 576. The value never goes
    // below 0.
    if (bottom + 24 > contentY + page->height())
        page->setProperty("contentY", std::max(0.0, bottom + 24 - page->height()));
    else if (top < contentY)
        page->setProperty("contentY", std::max(0.0, top - 24));
    QTRY_VERIFY(inside(item, window->contentItem()));
}

void WindowFixture::clickOn(QQuickItem* item) {
    scrollIntoView(item);
    QTest::mouseClick(window, Qt::LeftButton, {},
                      item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
}

QString WindowFixture::slowCommand() const {
    const auto file = *dir / "slow.sh";
    writeScript(file, "sleep 2");
    return QString::fromStdString(file.string());
}

std::unique_ptr<Background> WindowFixture::liveGame() const {
    return liveProcessAt(*dir / "root/engine/bin/wine-preloader");
}

// Uses the root that open() falls back to, whatever other root a test may have passed there.
Runtime WindowFixture::runtime() const {
    return Runtime(*dir / "root", std::nullopt, GameProfile::aoeIV(), Host::current());
}

// The stages build on each other: each return stops with the files written so far, and any name
// not matched gets them all, the process log included. The root is removed first, so a test can
// also go back to an earlier stage.
void WindowFixture::writeStage(const QString& stage) {
    const auto rt = runtime();
    fs::remove_all(rt.root());
    if (stage == QStringLiteral("setup")) return;
    writeText(rt.root() / "runtime-ready", "runtime-v1\n");
    writeText(rt.steam(), "");
    if (stage == QStringLiteral("signIn")) return;
    writeText(rt.root() / "steam-sign-in-confirmed", "");
    writeText(rt.steam().parent_path() / "steamapps/appmanifest_1466860.acf",
              "\"AppState\" { \"StateFlags\" \"4\" }\n");
    writeText(rt.game(), "validated game");
    if (stage == QStringLiteral("ready")) return;
    writeText(rt.steam().parent_path() / "logs/gameprocess_log.txt",
              "[2026-12-13 20:01:12] AppID 1466860 adding PID 412 as a tracked process "
              "\"C:\\Games\\RelicCardinal.exe\"\n");
}

QString WindowFixture::pageName(LibraryModel::Page page) {
    return QString::fromUtf8(QMetaEnum::fromType<LibraryModel::Page>().valueToKey(int(page)));
}

bool WindowFixture::inside(QQuickItem* inner, QQuickItem* outer) {
    const QRectF a = inner->mapRectToScene(QRectF(0, 0, inner->width(), inner->height()));
    const QRectF b = outer->mapRectToScene(QRectF(0, 0, outer->width(), outer->height()));
    // Half a pixel of slack absorbs fractional layout: an edge 0.4 outside still counts as inside,
    // 0.6 does not.
    return b.adjusted(-0.5, -0.5, 0.5, 0.5).contains(a);
}

QRectF WindowFixture::sceneRect(QQuickItem* item) {
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

void WindowFixture::findAll(QQuickItem* item, const QString& name, QList<QQuickItem*>& found) {
    if (item->objectName() == name) found << item;
    // A match's own children are searched as well, so nested items of the same name are all found,
    // parents first.
    for (auto* child : item->childItems())
        findAll(child, name, found);
}

// The order of the colours does not matter: white and black give 1.05 / 0.05 = 21 either way, and
// equal colours give 1.
double WindowFixture::contrast(QColor a, QColor b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
