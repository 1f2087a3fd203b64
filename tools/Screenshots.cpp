// Renders the window offscreen in every preview state and on every page, both sheets, and the
// menu and a focus ring reached from the keyboard, to PNG files for looking at; then, on a real
// data root of its own, Steam's download with its cards (stalled, paused, short of space) and a
// setup download in progress. Usage: screenshots <output folder>
#include "App/AppDelegate.h"
#include "Window/MainWindow.h"

#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMetaEnum>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <fstream>

using namespace hollisk;

namespace {

void settle(int milliseconds = 400) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// A key pressed and released, as the keyboard sends it.
void press(QWindow* window, Qt::Key key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
    QGuiApplication::sendEvent(window, &down);
    QGuiApplication::sendEvent(window, &up);
    settle(150);
}

void writeText(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

// The states the previews cannot show, on a real data root: setup done between two refreshes
// (setup, then signIn), a command at work, the question before closing a session, a command's
// flood of output in the diagnostics sheet; then Steam downloading the game while a process of
// its engine runs, and a working command with a setup download under way.
int liveStates(const Host& host, const QString& folder) {
    namespace fs = std::filesystem;
    QTemporaryDir scratch;
    const fs::path root = scratch.path().toStdString();
    const Runtime runtime(root, host.resources(), GameProfile::aoeIV(), host);
    const auto manifest = runtime.steam().parent_path() / "steamapps/appmanifest_1466860.acf";
    const auto progress = [&](const char* flags, const char* left) {
        writeText(manifest, std::string("\"StateFlags\" \"") + flags +
                                "\" \"BytesDownloaded\" \"12884901888\" \"BytesToDownload\" \"" +
                                left + "\"");
    };
    // Steam runs: a process whose program lies inside the data root.
    fs::create_directories(root / "engine/bin");
    fs::copy_file("/bin/sleep", root / "engine/bin/wine-preloader");
    QProcess steam;
    steam.start(QString::fromStdString((root / "engine/bin/wine-preloader").string()), {"60"});
    steam.waitForStarted();
    // A command that works for a few seconds.
    writeText(root / "work.sh", "#!/bin/sh\nsleep 3\n");
    fs::permissions(root / "work.sh", fs::perms::owner_all);

    const Entry entry{{GameProfile::aoeIV()}, GameProfile::aoeIV(), root};
    AppDelegate delegate(entry, std::nullopt, host,
                         QString::fromStdString((root / "work.sh").string()));
    delegate.model().setStallInterval(std::chrono::milliseconds(0));
    QQmlApplicationEngine engine;
    auto* window = loadMainWindow(engine, delegate);
    if (!window) return 0;
    int saved = 0;
    auto* alert = window->findChild<QObject*>(QStringLiteral("alert"));
    // A picture of a state shows that state: an alert still open over it would mislead.
    const auto grab = [&](const char* name, bool alertExpected = false) {
        if (alert && alert->property("visible").toBool() != alertExpected) {
            std::fprintf(stderr, "%s: the alert is %s\n", name,
                         alertExpected ? "not open" : "still open");
            return;
        }
        saved += window->grabWindow().save(folder + name + ".png");
    };
    const auto shoot = [&](const char* name) {
        for (int i = 0; i < 2; ++i) { // the first may find an inspection still under way
            delegate.model().refresh();
            settle(800);
        }
        grab(name);
    };
    auto& model = delegate.model();
    shoot("live-1-setup");
    writeText(root / "runtime-ready", "runtime-v1\n");
    writeText(runtime.steam(), "");
    shoot("live-2-signIn-after-setup");
    model.run(Action::check);
    settle(500);
    grab("live-3-busy-checking");
    settle(3000);
    model.stop();
    settle();
    grab("live-4-question-close-session", true);
    // Answered as the user does, with the alert's Cancel: the alert closes with its answer.
    QMetaObject::invokeMethod(alert, "choose", Q_ARG(QVariant, false));
    settle();
    QString flood;
    for (int line = 0; line < 20000; ++line)
        flood += QStringLiteral("wine: 0024:fixme:ntdll:NtQuerySystemInformation info_class %1 "
                                "not implemented, see C:\\users\\steamuser\\AppData\\Local\n")
                     .arg(line);
    model.commandObject()->outputLinesObject()->append(flood);
    model.setShowDiagnostics(true);
    settle();
    grab("live-5-diagnostics-flood");
    model.setShowDiagnostics(false);

    progress("1026", "9000000000000000"); // stalled, and more left than any disk holds
    shoot("live-downloading-stalled-no-space");
    progress("1538", "53017264128"); // paused
    shoot("live-downloading-paused");

    writeText(root / "downloads/Template-1.0.15.tar.xz.progress", "30200000 87000000\n");
    delegate.model().run(Action::setup);
    settle(600);
    grab("live-setup-download");
    steam.kill();
    steam.waitForFinished();
    return saved;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: screenshots <output folder>\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("Vantry"));
    QGuiApplication::setApplicationName(QStringLiteral("Hollisk"));
    QGuiApplication::setApplicationVersion(QStringLiteral(VANTRY_VERSION));
    QDir().mkpath(QString::fromLocal8Bit(argv[1]));
    const QString folder = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/");

    Host host = Host::current();
    host.executable = VANTRY_BUNDLE_EXECUTABLE; // the built bundle's resources and artwork
    const Entry entry{{GameProfile::aoeIV()}, GameProfile::aoeIV(), std::nullopt};
    int saved = 0;
    for (const char* state :
         {"setup", "signIn", "install", "downloading", "ready", "running", "error"}) {
        AppDelegate delegate(entry, QString::fromUtf8(state), host,
                             QStringLiteral("/usr/bin/true"));
        QQmlApplicationEngine engine;
        auto* window = loadMainWindow(engine, delegate);
        if (!window) return 1;
        const auto pages = QMetaEnum::fromType<LibraryModel::Page>();
        for (int i = 0; i < pages.keyCount(); ++i) {
            const char* page = pages.key(i);
            delegate.model().setPage(LibraryModel::Page(pages.value(i)));
            settle();
            saved += window->grabWindow().save(folder + state + "-" + page + ".png");
        }
        if (QString::fromUtf8(state) == QStringLiteral("setup")) {
            delegate.model().setPage(LibraryModel::Page::Library);
            delegate.model().setShowLicense(true);
            settle();
            saved += window->grabWindow().save(folder + "sheet-license.png");
            delegate.model().setShowLicense(false);
            delegate.model().setShowDiagnostics(true);
            settle();
            saved += window->grabWindow().save(folder + "sheet-diagnostics.png");
            delegate.model().setShowDiagnostics(false);
            settle();
            // From the keyboard: the menu opened from its button, the first item highlighted;
            // then the focus ring on the main button.
            press(window, Qt::Key_Tab);
            press(window, Qt::Key_Space);
            press(window, Qt::Key_Down);
            settle();
            saved += window->grabWindow().save(folder + "keyboard-menu.png");
            press(window, Qt::Key_Escape);
            for (int i = 0; i < 4; ++i)
                press(window, Qt::Key_Tab);
            settle();
            saved += window->grabWindow().save(folder + "keyboard-focus.png");
        }
    }
    saved += liveStates(host, folder);
    std::printf("%d screenshots in %s\n", saved, argv[1]);
    return 0;
}
