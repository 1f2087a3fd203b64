#pragma once

#include "Core/GameBuild.h"
#include "Core/GameFollowing.h"
#include "Core/GameSessions.h"
#include "Core/GameSettings.h"
#include "Core/LibrarySnapshot.h"
#include "Core/Runtime.h"
#include "Core/SteamFollowing.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace hollisk {

// What the window follows across refreshes, each as the last look left it; none while it
// follows nothing. A watcher is one member here, moved on in LibraryScan::of and taken back by
// its part of the model.
struct Followed {
    std::optional<SteamFollowing> steam;    // the Steam session a command of the window started
    std::optional<GameFollowing> game = {}; // the game's session, from Play until it ends
};

// The whole reading of one refresh of the window, off the main thread: the game's stage off the
// disk, the process table read once, Steam's update log read once, the watch's verdict and the
// remedy in force. The model only takes the result on its own thread.
struct LibraryScan {
    LibrarySnapshot snapshot;
    bool legacy = false;       // an earlier launcher's setup could be used instead
    bool steamRunning = false; // the game's session (Steam) is alive
    // The process table could be read; without it ready and running look alike, and
    // steamRunning says nothing.
    bool sessionsKnown = true;
    std::optional<std::uintmax_t> freeSpace = std::nullopt; // of the library's disk, downloading
    std::optional<std::size_t> remedy = std::nullopt; // Steam's remedy in force (steamRemedies)
    GameSettings gameSettings = {};                   // what the player chose
    bool gameSettingsWaiting = false;                 // for Steam's next start
    Followed followed = {};                           // moved on by this look
    BuildLook build = {}; // the installed build against the validated one, and how Steam runs
    // The installed build's missing Windows functions, as the last check of this build found
    // them (Runtime::knownImports: read only, the commands check).
    std::optional<std::string> importWarning = std::nullopt;
    std::vector<GameSession> gameSessions = {}; // "game-sessions.json", oldest first

    // `legacyFolder` is where the earlier launcher kept its setup; `followed` is what the last
    // look left, looked at again at `now`.
    static LibraryScan of(const Runtime& runtime, const std::filesystem::path& legacyFolder,
                          Followed followed, std::chrono::steady_clock::time_point now);
};

} // namespace hollisk
