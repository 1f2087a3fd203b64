#pragma once

#include "Core/GameLog.h"
#include "Core/GameLogFormat.h"
#include "Core/GameSessions.h"
#include "Core/SessionTracking.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

namespace hollisk {

class Runtime;

// What was true of a session when its game's process went away.
struct GameEndFacts {
    bool newSyncError = false; // a "SyncError_*.txt" appeared during it
    bool stopped = false;      // `stop` left its mark during it
    bool quit = false;         // the log's last word was its quit line
    bool silent = false;       // the log had said nothing for longer than its step allows
};
// The ending those facts name. A desync is named first: the match going out of sync is what
// the player wants explained, however the game closed after it; then what `stop` did, then the
// game's own word.
GameEnding endingOf(const GameEndFacts& facts);
// How `check` and the window say an ending: "it quit normally".
std::string endingText(GameEnding ending);

// The mark `stop` leaves when it ends a session that runs the game: the time, so the following
// names the ending "killed" rather than a crash. Never fails.
void markGameStopped(const Runtime& runtime);

// The following of one session of the game, moved on by one look per refresh (the window's) or
// per second (`game-watch`). A value: each refresh takes a copy off the main thread and hands it
// back moved on. It waits for the game's process to show, follows its log from where it stood
// when following began, names a stall, and once the process is gone, names the ending and
// records the session in "game-sessions.json".
struct GameFollowing {
    using Clock = std::chrono::steady_clock;

    std::uint64_t id = 0; // which following: a look made for an earlier one is dropped
    GameLogFormat format;
    std::filesystem::path logFile =
        {}; // found once the Windows user's folder holds the log's folder
    GameLog log = GameLog(0);
    std::set<std::string> syncErrorsBefore = {}; // the log folder's sync error files at the start
    std::chrono::milliseconds appearing{};       // how long the game may take to show
    Clock::time_point since{};                   // when following began
    Clock::time_point at{};                      // the latest look
    Clock::time_point lastLine{};                // when the log last gained a line
    std::optional<GameSession> session = {};     // once the game was seen
    bool gaveUp = false;                         // the game never showed

    // Follows the game of `runtime` from now: its log from its size now.
    static GameFollowing start(std::uint64_t id, const Runtime& runtime, GameLogFormat format,
                               Clock::time_point now);

    // One look with the session's processes as the refresh read them, and the installed build
    // Steam's manifest names (kept with a session when it is first seen).
    void look(const Runtime& runtime, std::span<const SessionProcess> processes,
              Clock::time_point now, std::string_view buildID = {});

    bool running() const { return session && !session->ending; }
    // The game runs and its log has said nothing for longer than its step allows.
    bool stalled() const;
    // Nothing is left to see: the session ended, or the game never showed.
    bool over() const { return gaveUp || (session && session->ending); }
};

// What a stall of the game is said as: a dialog at a step where one is likely, else silence.
std::string gameStallText(const GameFollowing& following);

// Whether the game's own process is among `processes`.
bool runsGame(std::span<const SessionProcess> processes, const GameProfile& profile);

} // namespace hollisk
