// Prints the window's figures, rendered offscreen: time from start to the first frame, CPU
// used while idle between refresh ticks, resident memory, and what the diagnostics sheet costs
// the main thread per chunk of a command that floods its output (2 MB in 4 KB chunks).
// Usage: window_bench [idle seconds, default 60]
#include "App/AppDelegate.h"
#include "Window/MainWindow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>
#include <cstdio>
#include <fstream>
#include <sys/resource.h>
#include <vector>

using namespace hollisk;

namespace {

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long residentKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

// Feeds 2 MB of output in 4 KB chunks to the open diagnostics sheet, each chunk followed by the
// events and the frame it causes, and prints the cost of the first and the last chunks: flat when
// appending costs time in proportion to the chunk, not to all the text before it.
void floodDiagnostics(LibraryModel& model, QQuickWindow& window) {
    model.setShowDiagnostics(true);
    QCoreApplication::processEvents();
    QString line = QStringLiteral("wine: 0024:fixme:ntdll:NtQuerySystemInformation info_class ");
    while (line.size() < 99)
        line += QLatin1Char('x');
    line += QLatin1Char('\n');
    QString chunk;
    while (chunk.size() < 4096)
        chunk += line;
    chunk.truncate(4096);
    constexpr int chunks = 512; // 2 MB
    auto* lines = model.commandObject()->outputLinesObject();
    std::vector<double> costs;
    for (int i = 0; i < chunks; ++i) {
        QElapsedTimer timer;
        timer.start();
        lines->append(chunk);
        QCoreApplication::processEvents();
        window.grabWindow(); // the frame the chunk causes
        costs.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    const auto mean = [&](int from, int to) {
        double sum = 0;
        for (int i = from; i < to; ++i)
            sum += costs[std::size_t(i)];
        return sum / (to - from);
    };
    std::printf("diagnostics: 2 MB in 4 KB chunks, main-thread cost per chunk with its frame: "
                "first 50 chunks %.1f ms, last 50 chunks %.1f ms (goal: flat)\n",
                mean(0, 50), mean(chunks - 50, chunks));
}

} // namespace

int main(int argc, char** argv) {
    QElapsedTimer started;
    started.start();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const int idleSeconds = argc > 1 ? std::atoi(argv[1]) : 60;
    QGuiApplication app(argc, argv);
    const Entry entry{{GameProfile::aoeIV()}, GameProfile::aoeIV(), std::nullopt};
    AppDelegate delegate(entry, std::nullopt, Host::current(), QStringLiteral("/usr/bin/true"));
    QQmlApplicationEngine engine;
    auto* window = loadMainWindow(engine, delegate);
    if (!window) return 1;

    double firstFrame = 0;
    QObject::connect(window, &QQuickWindow::frameSwapped, &app, [&] {
        if (firstFrame > 0) return;
        firstFrame = double(started.nsecsElapsed()) / 1e6;
        const double cpuStart = cpuSeconds();
        QTimer::singleShot(idleSeconds * 1000, &app, [&, cpuStart] {
            const double idle = (cpuSeconds() - cpuStart) / idleSeconds * 100;
            std::printf("window: first frame %.0f ms (goal < 300), idle CPU %.3f %% of a core over "
                        "%d s (goal < 0.2), resident %ld MiB (goal < 80)\n",
                        firstFrame, idle, idleSeconds, residentKiB() / 1024);
            floodDiagnostics(delegate.model(), *window);
            app.quit();
        });
    });
    return app.exec();
}
