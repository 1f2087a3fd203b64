/*
 * Follows a starting Steam session to a verdict, and restarts Steam with the next remedy when the
 * user asks for it. The watch polls until the state changes or time runs out, records the
 * observation, and then returns or throws. The two halves meet in the remedy file: a restart
 * advances it, and the watch passes its path along when it builds the observation.
 */
#include "Core/Failure.h"
#include "Core/LibrarySnapshot.h"
#include "Core/Runtime.h"
#include "Core/Say.h"
#include "Core/SteamObservations.h"
#include "Core/SteamRemedy.h"
#include "Core/SteamWatch.h"

#include <thread>

namespace hollisk {

using Clock = std::chrono::steady_clock;

void Runtime::watchSteam(const SteamWatchLimits& watchLimits) const {
    if (!running())
        throw Failure("Steam is not running. Open Steam first (the command \"steam\").");
    const auto logFile = steamUpdateLogFile(*this);
    std::error_code missing; // no log yet: Steam writes it from its start
    const auto size = std::filesystem::file_size(logFile, missing);
    // On an error file_size returns the largest possible value, not 0, so a missing log needs its
    // own case.
    SteamUpdateLog log(missing ? 0 : size);
    SteamWatch watch(watchLimits);
    const auto started = std::chrono::system_clock::now();
    const auto deadline = Clock::now() + limits::steamWatch;
    say("Watching Steam until its window opens…");
    for (;;) {
        // The look comes before the deadline test, so at least one is made and the verdict rests
        // on the latest.
        const auto state = watch.look(steamLook(*this, log, Clock::now()));
        if (state != SteamState::watching || Clock::now() >= deadline) break;
        std::this_thread::sleep_for(limits::steamWatchInterval);
    }

    // Recorded before the verdict, because every outcome but an open window leaves by an
    // exception.
    const auto observation = observationOf(watch, started, remedyFile());
    try {
        recordObservation(observationsFile(), observation);
    } catch (const std::exception& error) {
        // What was seen matters more than keeping it: the verdict stands.
        say(std::string("Vantry could not keep what it saw of Steam: ") + error.what());
    }

    switch (watch.state()) {
    case SteamState::windowUp:
        say("Steam's window is open.");
        return;
    case SteamState::fault:
        say("Steam fault: " + observation.outcome);
        throw Failure(std::string(faultText(*watch.fault())) +
                      " Choose Restart Steam in Vantry (or the command \"restart-steam\").");
    case SteamState::ended:
        throw Failure("Steam closed before its window opened.");
    case SteamState::watching:
        break;
    }
    // The cast drops part minutes: a limit of 150 seconds would read as 2 minutes.
    throw Failure(
        "Steam's window did not open within " +
        std::to_string(
            std::chrono::duration_cast<std::chrono::minutes>(limits::steamWatch).count()) +
        " minutes; it is still starting or updating.");
}

void Runtime::restartSteam(bool hud) const {
    if (!exists(root_ / names::runtimeReady) || !exists(steam()))
        throw Failure("Click Set up Steam before opening the library.");
    // Never in the middle of a game or of its download: those are worth more than a window.
    if (isGameRunning(*this))
        throw Failure(profile_.title + " is running. Quit the game before restarting Steam.");
    const auto snapshot = LibrarySnapshot::inspect(*this);
    if (snapshot.stage == GameStage::downloading && !snapshot.paused)
        throw Failure("Steam is downloading " + profile_.title +
                      ". Pause the download in Steam, or let it finish, before restarting Steam.");
    // Throws when processes survive, so the remedy advances and the browser cache is cleared only
    // once the session is gone. With nothing running it passes, and the restart is simply a start.
    stop();
    const auto remedy = nextRemedy(readRemedy(remedyFile()));
    const auto& row = steamRemedies()[remedy];
    if (row.clearsBrowserCache) clearBrowserCache(prefix());
    // Written before steamStart below reads it back; if opening then fails, the next restart goes
    // on from this remedy.
    writeRemedy(remedyFile(), remedy);
    say("Restarting Steam " + std::string(row.said) + ".");
    openSteam(steamStart(SteamStart::Open::library, hud));
}

void Runtime::plainSteamStart() const {
    writeRemedy(remedyFile(), std::nullopt);
    say("Steam starts as usual from its next start.");
}

} // namespace hollisk
