#pragma once

#include "Core/LibrarySnapshot.h"
#include "Core/Runtime.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace hollisk {

// What the window's refresh reads off the disk and the process table for one game, off the
// main thread.
struct LibraryScan {
    LibrarySnapshot snapshot;
    bool legacy = false;       // an earlier launcher's setup could be used instead
    bool steamRunning = false; // the game's session (Steam) is alive
    std::optional<std::uintmax_t> freeSpace = std::nullopt; // of the library's disk, downloading
    // The installed build's missing Windows functions, as the last check of this build found
    // them (Runtime::knownImports: read only, the commands check).
    std::optional<std::string> importWarning = std::nullopt;

    // `legacyFolder` is where the earlier launcher kept its setup.
    static LibraryScan of(const Runtime& runtime, const std::filesystem::path& legacyFolder);
};

} // namespace hollisk
