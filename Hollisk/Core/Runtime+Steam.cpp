#include "Base/AtExit.h"
#include "Base/FileDescriptor.h"
#include "Core/DataFolderNames.h"
#include "Core/Digest.h"
#include "Core/Failure.h"
#include "Core/FailurePhrases.h"
#include "Core/Files.h"
#include "Core/GameEvidence.h"
#include "Core/LibrarySnapshot.h"
#include "Core/Log.h"
#include "Core/ProgressLines.h"
#include "Core/ResetJournal.h"
#include "Core/Runtime.h"
#include "Core/Say.h"
#include "Core/ShaderCache.h"
#include "Core/SteamRemedy.h"
#include "Core/SteamSession.h"
#include "Core/TimeLimits.h"

#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>

namespace hollisk {

void Runtime::warnOfMissingImports() const {
    // A warning, never a refusal: a check that cannot run only goes to the log.
    try {
        if (const auto warning = importWarning()) say(*warning);
    } catch (const std::exception& error) {
        logFailure(LogCategory::files,
                   std::string("The game's imports were not checked: ") + error.what());
    }
}

SteamStart Runtime::steamStart(SteamStart::Open open, bool hud, bool optimized) const {
    return {open, hud, remedySwitches(readRemedy(remedyFile())), optimized};
}

void Runtime::openSteam(const SteamStart& start) const {
    const bool play = start.open == SteamStart::Open::play;
    const bool hud = start.hud;
    hostCheck();
    // Steam started now would make a fresh library and sign-in where the kept ones go back.
    if (const auto journal = ResetJournal::read(resetJournal())) {
        throw Failure("Resetting Windows and Steam did not finish. " +
                      std::string(phrases::gameAndSaves) + " are kept in " +
                      (root_ / journal->keep).string() +
                      "; choose Get started (or the command \"setup\") to finish the reset.");
    }
    if (!exists(root_ / names::runtimeReady) || !exists(steam()))
        throw Failure("Click Set up Steam before opening the library.");
    ensureCurrentEngine();

    if (play) {
        if (!exists(game()))
            throw Failure("Install " + profile_.title +
                          " in this Steam client's default library, then choose Play now.");
        warnOfMissingImports();
        say(std::string(progress::checkingGame) + " game version…");
        if (start.optimized && profile_.validatedSHA256 &&
            digest(game()) != *profile_.validatedSHA256)
            throw Failure(std::string("This game build has ") + phrases::unvalidatedGame +
                          " for the optimizations. Please "
                          "update Vantry.");
    }

    requireReachableSession();
    bool sessionRunning = running();
    const auto sessionFile = root_ / names::steamSession;
    const auto recorded = sessionRunning ? SteamSession::read(sessionFile) : std::nullopt;
    const bool runningOptimized = !recorded || recorded->optimized.value_or(true);
    if (sessionRunning && play && runningOptimized != start.optimized) {
        // Steam hands a launch to the running client, with the client's own environment.
        const std::string how = start.optimized ? "with" : "without";
        if (isGameRunning(*this))
            throw Failure(profile_.title + " is running. Quit the game " +
                          phrases::restartsForOptimizations + " " + how + " the optimizations.");
        if (const auto seen = LibrarySnapshot::inspect(*this);
            seen.stage == GameStage::downloading && !seen.paused)
            throw Failure("Steam is downloading " + profile_.title +
                          ". Pause the download in Steam, or let it finish, " +
                          phrases::restartsForOptimizations + " " + how + " the optimizations.");
        say("Restarting Steam " + how + " the optimizations…");
        stop();
        sessionRunning = false;
    }
    if (sessionRunning && recorded && recorded->hud && *recorded->hud != hud)
        say("Steam is already open. The HUD change takes effect after exiting Steam and "
            "reopening it.");

    // What the game reads as it starts goes in first: the settings only into an idle prefix,
    // the shader cache's place whenever the game is not running. Settings the registry could not
    // take wait for the next start (`check` says so); Steam opens all the same.
    if (!sessionRunning) {
        try {
            giveGameSettings();
        } catch (const std::exception& error) {
            logFailure(LogCategory::session,
                       std::string("the game settings wait for Steam's next start: ") +
                           error.what());
        }
    }
    if (!sessionRunning || !isGameRunning(*this))
        keepShaderCache(lookedShaderCache(), shaderCache());

    // The game rewrites its files as it starts: the previous session's are kept first.
    if (play) keepGameEvidence(*this);

    std::vector<std::string> arguments = {steam().string(), "-cef-disable-gpu"};
    if (play)
        arguments.insert(arguments.end(), {"-applaunch", profile_.steamID});
    else if (start.open == SteamStart::Open::install)
        arguments.push_back("steam://install/" + profile_.steamID);
    arguments.insert(arguments.end(), start.switches.begin(), start.switches.end());

    createFolderAndParents(logs());
    const auto sessionLog = logs() / names::steamSessionLog;
    // A new session starts a new log; a request to a running one must not cut off what the
    // running client still writes into it.
    const int mode = sessionRunning ? O_APPEND : O_TRUNC;
    FileDescriptor log(::open(sessionLog.c_str(), O_WRONLY | O_CREAT | mode | O_CLOEXEC, 0644));
    if (!log) throw fileError("Could not open the Steam session log", sessionLog, errno);
    // Steam outlives this command: its own session, no lock or descriptor of ours but the log.
    spawnProcess(wine(), arguments, environment(hud, start.optimized), log.get(),
                 Detachment{steam().parent_path()});
    if (::close(log.release()) != 0)
        throw fileError("Could not close the Steam session log", sessionLog, errno);

    if (!sessionRunning)
        writeFileAtomically(sessionFile,
                            nlohmann::json{{"hud", hud}, {"optimized", start.optimized}}.dump());
    say(play ? "AoE IV launch requested. Steam may show a confirmation dialog."
             : "Steam launch requested. Initial client updates can take a few minutes.");
}

void Runtime::installSteamClient(bool hud) const {
    if (!exists(root_ / names::runtimeReady)) throw Failure("Run Set up Steam first.");
    if (!exists(steam())) {
        say(std::string(progress::downloadingSteam) + " Windows Steam installer…");
        const auto installer = root_ / names::downloads / "SteamSetup.exe";
        createFolderAndParents(installer.parent_path());
        download(sources_.steamURL, installer, sources_.steamSHA);
        {
            const AtExit settling([this] { settle(); },
                                  [](std::string_view what) {
                                      logFailure(LogCategory::session,
                                                 "Wine's server was not awaited: " +
                                                     std::string(what));
                                  });
            run(wine(), {installer.string(), "/S"}, environment(hud, true), limits::steamInstaller);
        }
        if (!exists(steam()))
            throw Failure("Steam installation did not finish. Retry setup; your existing files "
                          "will be kept.");
    }
}

void Runtime::installSteam(bool hud) const {
    installSteamClient(hud);
    say("Steam is installed. Sign in with your own account and install " + profile_.title +
        " in the default Steam library.");
    openSteam(steamStart(SteamStart::Open::library, hud));
}

} // namespace hollisk
