#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hollisk {

// How a session of the game ended, as the window, `check` and the report name it.
enum class GameEnding {
    clean,  // the game's log ends with its quit line
    crash,  // the process went away without it
    killed, // `stop` ended it
    hung,   // its log was silent for long before the process went away
    desync, // a new "SyncError_*.txt" appeared during the session
};
// The name "game-sessions.json" keeps: "clean", "crash", "killed", "hung", "desync".
std::string_view endingName(GameEnding ending);
// The ending of a kept name; none for any other text.
std::optional<GameEnding> endingNamed(std::string_view name);

// One session of the game, as "game-sessions.json" keeps it. Nothing private: no account name,
// no path of the user's.
struct GameSession {
    std::int64_t start = 0;          // seconds since the epoch when the game was first seen
    std::optional<std::int64_t> end; // when it was seen gone; none while it runs
    std::optional<GameEnding> ending;
    std::string lastStep; // the last loading step its log named, or empty
    std::string buildID;  // the appmanifest's "buildid" while it ran, or empty
    std::string evidence; // its folder under "game-sessions/" once its files are kept, or empty

    bool operator==(const GameSession&) const = default;
};

// The session as one line: "2027-01-04 22:43:10 UTC to 23:01:02 UTC, crash, last step \"Shaders\",
// build 15012345" ("still running" without an end, "ending unknown" without an ending).
std::string describe(const GameSession& session);

// How many sessions the file and the "game-sessions/" folder keep: the newest.
inline constexpr std::size_t keptGameSessions = 10;

// The sessions of "game-sessions.json", oldest first. A missing file is none; a damaged or
// hostile one is none too (logged), and an entry that is not a session is left out.
std::vector<GameSession> readGameSessions(const std::filesystem::path& file);
// The same from the file's text.
std::vector<GameSession> parseGameSessions(std::string_view text);
// Whether a name is one an evidence folder under "game-sessions/" can have ("2027-01-04-224310"):
// nothing else is ever looked for there.
bool isEvidenceFolderName(std::string_view name);
// Adds a session, or replaces the one with the same start, under a short advisory lock (the
// window and a command may both write), keeping the newest keptGameSessions; atomic.
void recordGameSession(const std::filesystem::path& file, const GameSession& session);

} // namespace hollisk
