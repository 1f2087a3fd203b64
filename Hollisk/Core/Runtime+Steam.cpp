#include "Base/AtExit.h"
#include "Base/FileDescriptor.h"
#include "Core/DataFolderNames.h"
#include "Core/Digest.h"
#include "Core/Failure.h"
#include "Core/FailurePhrases.h"
#include "Core/Files.h"
#include "Core/Log.h"
#include "Core/ProgressLines.h"
#include "Core/ResetJournal.h"
#include "Core/Runtime.h"
#include "Core/Say.h"
#include "Core/SteamRemedy.h"
#include "Core/TimeLimits.h"

#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

namespace hollisk {

namespace {

// The HUD setting the running session was started with, when "steam-session.json" says so.
// Anything unreadable or not an object of booleans gives no information.
std::optional<std::optional<bool>> recordedHUD(const std::filesystem::path& file) {
    try {
        const auto object =
            nlohmann::json::parse(readFile(file, 64 * 1024)).get<std::map<std::string, bool>>();
        const auto hud = object.find("hud");
        return hud == object.end() ? std::optional<bool>() : std::optional<bool>(hud->second);
    } catch (const std::filesystem::filesystem_error& error) {
        // Steam opened by an earlier version has none.
        if (error.code() != std::errc::no_such_file_or_directory)
            logFailure(LogCategory::session, error.what());
        return std::nullopt;
    } catch (const std::exception& error) {
        logFailure(LogCategory::session, file.string() + ": " + error.what());
        return std::nullopt;
    }
}

} // namespace

void Runtime::warnOfMissingImports() const {
    // A warning, never a refusal: a check that cannot run only goes to the log.
    try {
        if (const auto warning = importWarning()) say(*warning);
    } catch (const std::exception& error) {
        logFailure(LogCategory::files,
                   std::string("The game's imports were not checked: ") + error.what());
    }
}

SteamStart Runtime::steamStart(SteamStart::Open open, bool hud) const {
    return {open, hud, remedySwitches(readRemedy(remedyFile()))};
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
        if (profile_.validatedSHA256 && digest(game()) != *profile_.validatedSHA256)
            throw Failure(std::string("This game build has ") + phrases::unvalidatedGame +
                          " for the optimizations. Please "
                          "update Vantry.");
    }

    requireReachableSession();
    const bool sessionRunning = running();
    const auto sessionFile = root_ / names::steamSession;
    if (sessionRunning) {
        const auto recorded = recordedHUD(sessionFile);
        if (recorded && *recorded != hud)
            say("Steam is already open. The HUD change takes effect after exiting Steam and "
                "reopening it.");
    }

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
    spawnProcess(wine(), arguments, environment(hud, true), log.get(),
                 Detachment{steam().parent_path()});
    if (::close(log.release()) != 0)
        throw fileError("Could not close the Steam session log", sessionLog, errno);

    if (!sessionRunning) writeFileAtomically(sessionFile, nlohmann::json{{"hud", hud}}.dump());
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
            const AtExit settling([this] {
                try {
                    settle();
                } catch (const std::exception& error) {
                    logFailure(LogCategory::session,
                               std::string("Wine's server was not awaited: ") + error.what());
                }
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
