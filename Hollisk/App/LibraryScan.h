#pragma once

#include "Core/LibrarySnapshot.h"
#include "Core/Runtime.h"

#include <cstdint>
#include <filesystem>
#include <optional>

namespace hollisk {

// What the window's refresh reads off the disk and the process table for one game, off the
// main thread.
struct LibraryScan {
    LibrarySnapshot snapshot;
    bool legacy = false;       // an earlier launcher's setup could be used instead
    bool steamRunning = false; // the game's session (Steam) is alive
    // The process table could be read; without it ready and running look alike, and
    // steamRunning says nothing.
    bool sessionsKnown = true;
    std::optional<std::uintmax_t> freeSpace = std::nullopt; // of the library's disk, downloading

    // `legacyFolder` is where the earlier launcher kept its setup.
    static LibraryScan of(const Runtime& runtime, const std::filesystem::path& legacyFolder);
};

} // namespace hollisk
