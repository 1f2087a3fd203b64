// The window of Vantry, as the program runs it, with a feed updater whose feed address and key
// come from the test (VANTRY_TEST_FEED, VANTRY_TEST_KEY) instead of the release settings: the
// real program never takes them from its environment. It checks for updates at once, answers
// every question with its first button ("Install and Relaunch") and only logs messages. It
// writes to the file VANTRY_TEST_LOG, a line each: "<pid> started <version>" once it holds the
// window (past the one-window claim), "<pid> prompt <message>", "<pid> ended <status>".
// Placed in a test bundle as Contents/MacOS/Hollisk, so an update starts it again.
#include "Core/DataRoot.h"
#include "Platform/Host.h"
#include "Updates/FeedUpdater.h"
#include "Window/WindowMode.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

using namespace hollisk;

namespace {

void log(const QString& line) {
    const char* file = std::getenv("VANTRY_TEST_LOG");
    if (!file) return;
    if (FILE* out = std::fopen(file, "a")) {
        std::fprintf(out, "%d %s\n", int(::getpid()), line.toUtf8().constData());
        std::fclose(out);
    }
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const Host host = Host::current();
    Entry entry;
    entry.profiles = GameProfile::load(host.resources());
    entry.selectedProfile = *std::ranges::find(entry.profiles, "aoe4", &GameProfile::id);
    if (auto root = argument(arguments, "--data-root"))
        entry.overrideRoot = dataRootArgument(*root);

    const auto updater = [](UpdaterDelegate& delegate, Presenter) -> std::unique_ptr<Updater> {
        auto settings = FeedSettings::compiledIn();
        settings.feedURL = QString::fromUtf8(std::getenv("VANTRY_TEST_FEED"));
        settings.publicKey = QString::fromUtf8(std::getenv("VANTRY_TEST_KEY"));
        log(QStringLiteral("started ") + settings.version);
        auto feed = std::make_unique<FeedUpdater>(
            delegate,
            [](Prompt prompt) {
                log(QStringLiteral("prompt ") + prompt.message);
                if (prompt.cancel.isEmpty() || !prompt.reply) return;
                // Answered a moment later, as the window's alert would be.
                QTimer::singleShot(0, QCoreApplication::instance(),
                                   [reply = prompt.reply] { reply(true); });
            },
            std::move(settings),
            [] {
                QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                                          Qt::QueuedConnection);
            });
        QTimer::singleShot(0, feed.get(), [feed = feed.get()] { feed->checkForUpdates(); });
        return feed;
    };
    const int status = runWindow(argc, argv, entry, std::nullopt, updater);
    log(QStringLiteral("ended %1").arg(status));
    return status;
}
