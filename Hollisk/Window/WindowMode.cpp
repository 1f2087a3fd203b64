#include "Window/WindowMode.h"

#include "App/AppDelegate.h"
#include "App/SingleInstance.h"
#include "Platform/Host.h"
#include "Updates/BundleReplacement.h"
#include "Updates/BundleVersion.h"
#include "Views/NativeWindow.h"
#include "Views/SymbolImages.h"
#include "Window/MainWindow.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <cstdio>
#include <cstdlib>

namespace hollisk {

namespace {

// The fonts bundled with the program; a Mac draws with its own (see Look).
void loadFonts() {
    if constexpr (native::available) return;
    for (const char* file :
         {"Inter-Regular.otf", "Inter-Medium.otf", "Inter-SemiBold.otf", "Inter-Bold.otf",
          "DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf", "JetBrainsMono-Regular.ttf",
          "JetBrainsMono-Medium.ttf", "MaterialIcons-Regular.ttf"})
        QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/") + QString::fromUtf8(file));
    QGuiApplication::setFont(QFont(QStringLiteral("Inter")));
}

void describeApplication() {
    QGuiApplication::setOrganizationName(QStringLiteral("Vantry"));
    QGuiApplication::setApplicationName(QStringLiteral("Hollisk"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Vantry"));
    // The version the bundle states (its Info.plist), as the updater compares it.
    const auto own = BundleVersion::of(Host::current().contents().parent_path());
    QGuiApplication::setApplicationVersion(own ? own->displayVersion
                                               : QStringLiteral(VANTRY_VERSION));
}

// Without a display Qt cannot start at all; a command-line user then reads standard error.
bool displayAvailable() {
#if defined(__APPLE__)
    return true;
#else
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* value = std::getenv(name); value && *value) return true;
    return false;
#endif
}

// Whether an update started this copy, which then waits for the copy it replaces to quit. The
// mark goes no further: not to our commands, not to a later start.
bool takeRelaunchMarker() {
    const bool marked = std::getenv(relaunchMarker) != nullptr;
    ::unsetenv(relaunchMarker);
    return marked;
}

// The prompt as AppKit's modal alert; true when its confirming button was pressed.
bool runPlatformAlert(const Prompt& prompt) {
    return native::runAlert(prompt.message, prompt.informative, prompt.confirm, prompt.cancel,
                            prompt.confirmIsDefault, prompt.destructive);
}

} // namespace

int runWindow(int& argc, char** argv, const Entry& entry, std::optional<std::string> preview,
              UpdateCoordinator::Factory updater) {
    const bool relaunched = takeRelaunchMarker();
    if (!displayAvailable()) {
        std::fprintf(stderr, "Vantry needs a display for its window. Without one, run a single "
                             "action with --command <action>.\n");
        return 1;
    }
    // A later start that names a game or data folder asks the running window to open it, as
    // its command line would have (the entry has checked them, and made the folder absolute).
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    std::optional<SingleInstance::OpenRequest> request;
    if (argument(arguments, "--game") || argument(arguments, "--data-root")) {
        request = SingleInstance::OpenRequest{QString::fromStdString(entry.selectedProfile.id), {}};
        if (entry.overrideRoot)
            request->dataRoot = QString::fromStdString(entry.overrideRoot->string());
    }
    QGuiApplication app(argc, argv);
    describeApplication();
    // One window per user; design previews are tools of their own and may sit side by side.
    std::unique_ptr<SingleInstance> instance;
    if (!preview) {
        using namespace std::chrono_literals;
        // In the program's own folder, which every start of this user's names alike (Qt's
        // runtime location is Application Support itself on a Mac, another folder elsewhere).
        const auto host = Host::current();
        const auto place = SingleInstance::placeIn(
            QString::fromStdString(host.programData().string()),
            QString::fromStdString(host.shortSocketFolder.string()), host.longestSocketPath);
        auto [role, claimed] = SingleInstance::claim(place, relaunched ? 60s : 0s, request);
        if (role == SingleInstance::Role::forwarded) return 0;
        if (role == SingleInstance::Role::refused) return 1;
        instance = std::move(claimed);
    }
    loadFonts();
    std::optional<QString> previewState;
    if (preview) previewState = QString::fromStdString(*preview);
    AppDelegate delegate(entry, previewState, Host::current(),
                         QCoreApplication::applicationFilePath(), std::move(updater));

    const bool appKit = native::appKitWindows(QGuiApplication::platformName());
    if (appKit) delegate.presentAlertsWith(runPlatformAlert);

    QQmlApplicationEngine engine;
    addPlatformSymbols(engine);
    auto* window = loadMainWindow(engine, delegate);
    if (!window) return 1;
    if (appKit) native::styleMainWindow(*window);
    if (instance) delegate.answerLaterStarts(*instance);
    if (instance)
        QObject::connect(instance.get(), &SingleInstance::activationRequested, window, [window] {
            if (window->windowStates() & Qt::WindowMinimized) window->showNormal();
            window->show();
            window->raise();
            window->requestActivate();
        });
    if constexpr (native::available) native::activateApplication();
    return app.exec();
}

int reportCannotOpen(int& argc, char** argv, const std::string& reason) {
    if (!displayAvailable()) {
        std::fprintf(stderr, "Vantry couldn't open\n%s\n", reason.c_str());
        return 1;
    }
    QGuiApplication app(argc, argv);
    describeApplication();
    if (native::appKitWindows(QGuiApplication::platformName())) {
        native::runAlert(QStringLiteral("Vantry couldn't open"), QString::fromStdString(reason),
                         QStringLiteral("OK"), QString(), true, false);
        return 1;
    }
    loadFonts();
    QQmlApplicationEngine engine;
    engine.setInitialProperties({{"reason", QString::fromStdString(reason)}});
    engine.load(QUrl(QStringLiteral("qrc:/Vantry/CannotOpen.qml")));
    if (engine.rootObjects().isEmpty()) {
        std::fprintf(stderr, "Vantry couldn't open\n%s\n", reason.c_str());
        return 1;
    }
    app.exec();
    return 1;
}

} // namespace hollisk
