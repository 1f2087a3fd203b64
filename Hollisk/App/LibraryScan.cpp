/*
 * Builds one game's state for the window: the library snapshot comes first, and later steps raise
 * its stage or read it to decide what else to look up.
 */
#include "App/LibraryScan.h"

#include "Core/DataFolderNames.h"
#include "Core/SessionTracking.h"

namespace hollisk {

LibraryScan LibraryScan::of(const Runtime& runtime, const std::filesystem::path& legacyFolder) {
    LibraryScan result{.snapshot = LibrarySnapshot::inspect(runtime)};
    if (result.snapshot.stage == GameStage::ready && isGameRunning(runtime))
        result.snapshot.stage = GameStage::running;
    result.steamRunning = runtime.running(); // the process table: about a millisecond
    if (result.snapshot.stage == GameStage::downloading) {
        std::error_code error; // the library's folder may not exist yet: its disk is the prefix's
        const auto space = std::filesystem::space(runtime.prefix(), error);
        // On failure the value stays empty, so an unknown size is not taken for 0 bytes free.
        if (!error) result.freeSpace = space.available;
    }
    if (const auto imports = runtime.knownImports())
        result.importWarning = hollisk::importWarning(*imports, runtime.profile().title);
    // A ready marker in this runtime's own root rules the old setup out.
    result.legacy =
        runtime.profile().id == "aoe4" && !Runtime::exists(runtime.root() / names::runtimeReady) &&
        Runtime::exists(legacyFolder / names::runtimeReady) && runtime.root() != legacyFolder;
    return result;
}

} // namespace hollisk
