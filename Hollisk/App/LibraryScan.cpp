#include "App/LibraryScan.h"

#include "App/LogCategories.h"
#include "Core/DataFolderNames.h"
#include "Core/SessionTracking.h"

#include <atomic>

namespace hollisk {

LibraryScan LibraryScan::of(const Runtime& runtime, const std::filesystem::path& legacyFolder) {
    LibraryScan result{.snapshot = LibrarySnapshot::inspect(runtime)};
    try {
        if (result.snapshot.stage == GameStage::ready && isGameRunning(runtime))
            result.snapshot.stage = GameStage::running;
        result.steamRunning = runtime.running(); // the process table: about a millisecond
    } catch (const ProcessTableUnreadable& error) {
        static std::atomic<bool> said = false; // asked again at every refresh: said once
        if (!said.exchange(true)) qCWarning(lcWindow) << error.what();
        result.sessionsKnown = false;
    }
    if (result.snapshot.stage == GameStage::downloading) {
        std::error_code error; // the library's folder may not exist yet: its disk is the prefix's
        const auto space = std::filesystem::space(runtime.prefix(), error);
        if (!error) result.freeSpace = space.available;
    }
    result.legacy =
        runtime.profile().id == "aoe4" && !Runtime::exists(runtime.root() / names::runtimeReady) &&
        Runtime::exists(legacyFolder / names::runtimeReady) && runtime.root() != legacyFolder;
    return result;
}

} // namespace hollisk
