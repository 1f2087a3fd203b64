#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hollisk {

// An update of the installed game, as Steam's application manifest tells it: the keys it reads
// are "StateFlags" (bits: 2 update required, 256 update running, 512 paused, 1024 started,
// 1048576 downloading, 2097152 staging, 4194304 committing), "buildid", "TargetBuildID",
// "BytesDownloaded"/"BytesToDownload", "BytesStaged"/"BytesToStage" and "UpdateResult" (not 0:
// Steam's last attempt failed). A first installation is no update: the game's stage says it.
struct GameUpdate {
    enum class State { none, waiting, downloading, applying, paused, failed };
    State state = State::none;
    std::string buildID;       // the installed build, empty when Steam names none
    std::string targetBuildID; // the build Steam updates to, empty when none
    double bytesDone = 0;      // of what is downloaded (downloading) or staged (applying)
    double bytesTotal = 0;
    std::int64_t result = 0; // Steam's error number of a failed update

    bool operator==(const GameUpdate&) const = default;

    // From the manifest's text and its "StateFlags", given whether the game's executable is
    // there; state `none` unless the game is installed (the 4 bit, or a build, and the executable).
    static GameUpdate fromManifest(std::string_view manifest, std::int64_t flags, bool gameExists);

    // Whether an update is due: it must come before the game runs as Steam wants it.
    bool pending() const { return state != State::none; }
    // The fraction done, while downloading or applying with a known total.
    std::optional<double> fraction() const;
    // What the window says of it, in one sentence; empty with no update.
    std::string notice(const std::string& title) const;
};

} // namespace hollisk
