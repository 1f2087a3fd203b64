#include "Core/LibraryScan.h"

#include "Core/DataFolderNames.h"
#include "Core/ImportCheck.h"
#include "Core/Log.h"
#include "Core/SessionTracking.h"
#include "Core/SteamRemedy.h"
#include "Platform/ProcessTable.h"

#include <system_error>
#include <utility>
#include <vector>

namespace hollisk {

LibraryScan LibraryScan::of(const Runtime& runtime, const std::filesystem::path& legacyFolder,
                            Followed followed, std::chrono::steady_clock::time_point now) {
    LibraryScan result{.snapshot = LibrarySnapshot::inspect(runtime)};
    std::vector<SessionProcess> processes;
    try {
        processes = sessionProcesses(runtime.root()); // about a millisecond
    } catch (const ProcessTableUnreadable& error) {
        logFailure(LogCategory::session, error.what()); // asked at every refresh: logged once
        result.sessionsKnown = false;
    }
    result.steamRunning = runsSomethingOfTheUser(processes);
    if (result.snapshot.stage == GameStage::ready && isGameRunning(runtime, processes))
        result.snapshot.stage = GameStage::running;
    if (result.snapshot.stage == GameStage::downloading) {
        std::error_code error; // the library's folder may not exist yet: its disk is the prefix's
        const auto space = std::filesystem::space(runtime.prefix(), error);
        if (!error) result.freeSpace = space.available;
    }
    const auto stage = result.snapshot.stage;
    result.build = BuildLook::of(runtime, stage == GameStage::ready || stage == GameStage::running,
                                 result.steamRunning);
    if (const auto imports = runtime.knownImports())
        result.importWarning = hollisk::importWarning(*imports, runtime.profile().title);
    result.legacy =
        runtime.profile().id == "aoe4" && !Runtime::exists(runtime.root() / names::runtimeReady) &&
        Runtime::exists(legacyFolder / names::runtimeReady) && runtime.root() != legacyFolder;
    result.remedy = readRemedy(runtime.remedyFile());
    result.gameSettings = runtime.gameSettings();
    result.gameSettingsWaiting = runtime.gameSettingsWaiting();
    result.gameSessions = readGameSessions(runtime.root() / names::gameSessions);

    // A game that runs, or Steam downloading it, is never interrupted.
    const auto& seen = result.snapshot;
    const bool busy =
        seen.stage == GameStage::running || (seen.stage == GameStage::downloading && !seen.paused);
    // No look this time rather than a session taken for gone: the next refresh looks again.
    if (followed.steam && result.sessionsKnown) followed.steam->look(runtime, processes, busy, now);
    if (followed.game && result.sessionsKnown)
        followed.game->look(runtime, processes, now, seen.update.buildID);
    result.followed = std::move(followed);
    return result;
}

} // namespace hollisk
