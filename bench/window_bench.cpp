// Prints the window's figures, rendered offscreen: time from start to the first frame, CPU
// used while idle between refresh ticks, and resident memory.
// Usage: window_bench [idle seconds, default 60]
#include "AppDelegate.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>
#include <cstdio>
#include <fstream>
#include <sys/resource.h>

Q_IMPORT_QML_PLUGIN(VantryPlugin)

using namespace hollisk;

namespace {

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long residentKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QElapsedTimer started;
    started.start();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const int idleSeconds = argc > 1 ? std::atoi(argv[1]) : 60;
    QGuiApplication app(argc, argv);
    const Entry entry{"aoe4", {GameProfile::aoeIV()}, GameProfile::aoeIV(), std::nullopt};
    AppDelegate delegate(entry, std::nullopt, Host::current(), QStringLiteral("/bin/true"));
    QQmlApplicationEngine engine;
    engine.setInitialProperties({{"delegate", QVariant::fromValue<QObject*>(&delegate)}});
    engine.load(QUrl(QStringLiteral("qrc:/Vantry/Main.qml")));
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
    if (!window) return 1;

    double firstFrame = 0;
    QObject::connect(window, &QQuickWindow::frameSwapped, &app, [&] {
        if (firstFrame > 0) return;
        firstFrame = started.nsecsElapsed() / 1e6;
        const double cpuStart = cpuSeconds();
        QTimer::singleShot(idleSeconds * 1000, &app, [&, cpuStart] {
            const double idle = (cpuSeconds() - cpuStart) / idleSeconds * 100;
            std::printf("window: first frame %.0f ms (goal < 300), idle CPU %.3f %% of a core over "
                        "%d s (goal < 0.2), resident %ld MiB (goal < 80)\n",
                        firstFrame, idle, idleSeconds, residentKiB() / 1024);
            app.quit();
        });
    });
    return app.exec();
}
