#include "Core/DataFolderNames.h"
#include "Core/Failure.h"
#include "Core/FailurePhrases.h"
#include "Core/LibrarySnapshot.h"
#include "Core/Log.h"
#include "Core/Runtime.h"
#include "Core/Say.h"
#include "Core/SteamObservations.h"
#include "Core/SteamRemedy.h"
#include "Core/SteamWatch.h"

#include <filesystem>
#include <string>
#include <thread>

namespace hollisk {

using Clock = std::chrono::steady_clock;

void Runtime::watchSteam(const SteamWatchLimits& watchLimits) const {
    if (!running())
        throw Failure("Steam is not running. Open Steam first (the command \"steam\").");
    const auto logFile = steamUpdateLogFile(*this);
    std::error_code missing; // no log yet: Steam writes it from its start
    const auto size = std::filesystem::file_size(logFile, missing);
    SteamUpdateLog log(missing ? 0 : size);
    SteamWatch watch(watchLimits);
    const auto started = std::chrono::system_clock::now();
    const auto deadline = Clock::now() + limits::steamWatch;
    say("Watching Steam until its window opens…");
    bool gameRunning = false;
    for (;;) {
        const auto look = steamLook(*this, log, Clock::now());
        const auto state = watch.look(look);
        // Steam started the game: nothing is judged while it runs, and nothing is left to wait for.
        gameRunning = look.gameRunning;
        if (gameRunning || state != SteamState::watching || Clock::now() >= deadline) break;
        std::this_thread::sleep_for(limits::steamWatchInterval);
    }

    auto observation = observationOf(watch, started, remedyFile());
    if (gameRunning) observation.outcome = gameRunningOutcome;
    try {
        recordObservation(observationsFile(), observation);
    } catch (const std::exception& error) {
        // What was seen matters more than keeping it: the verdict stands.
        say(std::string("Vantry could not keep what it saw of Steam: ") + error.what());
    }

    if (gameRunning) {
        say(profile_.title + " is running.");
        return;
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

    // Remembered before Steam goes: a restart that could not keep it would start with the same
    // remedy every time. Until then nothing has changed.
    const auto previous = readRemedy(remedyFile());
    const auto remedy = nextRemedy(previous);
    try {
        writeRemedy(remedyFile(), remedy);
    } catch (const std::filesystem::filesystem_error& error) {
        throw Failure(std::string("Vantry ") + phrases::unusableDataFolder + " " + root_.string() +
                      ": it could not keep how Steam starts next in " + remedyFile().string() +
                      " (" + error.code().message() +
                      "). Move that out of the data folder, then choose Restart Steam again. "
                      "Steam was left as it was.");
    }
    try {
        stop();
    } catch (...) {
        // Steam still runs as it was started: the remedy was not taken.
        try {
            writeRemedy(remedyFile(), previous);
        } catch (const std::exception& error) {
            logFailure(LogCategory::files,
                       std::string("The remedy before the restart was not put back: ") +
                           error.what());
        }
        throw;
    }
    // From here on Steam is opened again, whatever of its cache stays.
    const auto& row = steamRemedies()[remedy];
    if (row.clearsBrowserCache && !clearBrowserCache(prefix()))
        say("Restarting Steam with its browser cache partly cleared: some of its files could not "
            "be removed.");
    else
        say("Restarting Steam " + std::string(row.said) + ".");
    openSteam(steamStart(SteamStart::Open::library, hud));
}

void Runtime::plainSteamStart() const {
    writeRemedy(remedyFile(), std::nullopt);
    say("Steam starts as usual from its next start.");
}

} // namespace hollisk
