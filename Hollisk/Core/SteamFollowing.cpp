#include "Core/SteamFollowing.h"

#include "Core/Log.h"
#include "Core/Runtime.h"
#include "Core/SteamObservations.h"
#include "Core/TimeLimits.h"

#include <exception>
#include <string>
#include <system_error>

namespace hollisk {

SteamFollowing SteamFollowing::start(std::uint64_t id, const std::filesystem::path& logFile,
                                     SteamWatchLimits limits, Clock::time_point now) {
    std::error_code missing; // no log yet: Steam writes it from its start
    const auto size = std::filesystem::file_size(logFile, missing);
    SteamFollowing following{.id = id,
                             .logFile = logFile,
                             .log = SteamUpdateLog(missing ? 0 : size),
                             .watch = SteamWatch(limits),
                             .started = std::chrono::system_clock::now()};
    following.at = following.lastLine = now;
    return following;
}

void SteamFollowing::look(const Runtime& runtime, std::span<const SessionProcess> processes,
                          bool busy, Clock::time_point now) {
    const auto before = log.progress();
    const auto seen = steamLook(processes, log, logFile, busy, now);
    at = now;
    if (seen.newLines) lastLine = now;
    if (const auto progress = log.progress()) {
        // A download that starts again (after a failure, or the next package) starts a new rate.
        if (!rateStart || !before || progress->received < before->received ||
            progress->total != before->total)
            rateStart = std::pair(now, progress->received);
    }
    if (log.done() && !doneAt) doneAt = now;
    // Steam quit (or was closed): nothing more will come. Its download failure stays said.
    const bool running = runsSomethingOfTheUser(processes);
    if (running) steamSeen = true;
    if ((steamSeen && !running) || (doneAt && now - *doneAt >= limits::steamStarting))
        updateOver = true;

    watch.look(seen);
    const auto outcome = outcomeOf(watch);
    if (outcome == "watching" || outcome == kept) return;
    kept = outcome; // once, kept or not: a look comes every few seconds
    try {
        recordObservation(runtime.observationsFile(),
                          observationOf(watch, started, runtime.remedyFile()));
    } catch (const std::exception& error) {
        logFailure(LogCategory::files,
                   std::string("What the watch saw of Steam could not be kept: ") + error.what());
    }
}

} // namespace hollisk
