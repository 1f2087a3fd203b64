#include "Core/LibraryScan.h"

#include "Core/DataFolderNames.h"
#include "Core/SessionTracking.h"
#include "Core/SteamRemedy.h"

#include <system_error>
#include <utility>

namespace hollisk {

LibraryScan LibraryScan::of(const Runtime& runtime, const std::filesystem::path& legacyFolder,
                            Followed followed, std::chrono::steady_clock::time_point now) {
    LibraryScan result{.snapshot = LibrarySnapshot::inspect(runtime)};
    const auto processes = sessionProcesses(runtime.root()); // about a millisecond
    result.steamRunning = runsSomethingOfTheUser(processes);
    if (result.snapshot.stage == GameStage::ready && result.steamRunning && isGameTracked(runtime))
        result.snapshot.stage = GameStage::running;
    if (result.snapshot.stage == GameStage::downloading) {
        std::error_code error; // the library's folder may not exist yet: its disk is the prefix's
        const auto space = std::filesystem::space(runtime.prefix(), error);
        if (!error) result.freeSpace = space.available;
    }
    result.legacy =
        runtime.profile().id == "aoe4" && !Runtime::exists(runtime.root() / names::runtimeReady) &&
        Runtime::exists(legacyFolder / names::runtimeReady) && runtime.root() != legacyFolder;
    result.remedy = readRemedy(runtime.remedyFile());

    // A game that runs, or Steam downloading it, is never interrupted.
    const auto& seen = result.snapshot;
    const bool busy =
        seen.stage == GameStage::running || (seen.stage == GameStage::downloading && !seen.paused);
    if (followed.steam) followed.steam->look(runtime, processes, busy, now);
    if (followed.game) followed.game->look(runtime, processes, now);
    result.followed = std::move(followed);
    return result;
}

} // namespace hollisk
