// Renders the window offscreen in every preview state and on every page, and both sheets, to
// PNG files for looking at. Usage: screenshots <output folder>
#include "AppDelegate.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(VantryPlugin)

using namespace hollisk;

namespace {

void settle(int milliseconds = 400) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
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
    const Entry entry{"aoe4", {GameProfile::aoeIV()}, GameProfile::aoeIV(), std::nullopt};
    int saved = 0;
    for (const char* state : {"setup", "signIn", "install", "downloading", "ready", "running", "error"}) {
        AppDelegate delegate(entry, QString::fromUtf8(state), host, QStringLiteral("/bin/true"));
        QQmlApplicationEngine engine;
        engine.setInitialProperties({{"delegate", QVariant::fromValue<QObject*>(&delegate)}});
        engine.load(QUrl(QStringLiteral("qrc:/Vantry/Main.qml")));
        auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
        if (!window) return 1;
        for (const char* page : {"Library", "Help", "Settings"}) {
            delegate.model().setPage(QString::fromUtf8(page));
            settle();
            saved += window->grabWindow().save(folder + state + "-" + page + ".png");
        }
        if (QString::fromUtf8(state) == QStringLiteral("setup")) {
            delegate.model().setPage(QStringLiteral("Library"));
            delegate.model().setShowLicense(true);
            settle();
            saved += window->grabWindow().save(folder + "sheet-license.png");
            delegate.model().setShowLicense(false);
            delegate.model().setShowDiagnostics(true);
            settle();
            saved += window->grabWindow().save(folder + "sheet-diagnostics.png");
        }
    }
    std::printf("%d screenshots in %s\n", saved, argv[1]);
    return 0;
}
