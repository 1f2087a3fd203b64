#pragma once

#include "Core/SessionTracking.h"
#include "Core/SteamUpdateLog.h"
#include "Core/SteamWatch.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <utility>

namespace hollisk {

class Runtime;

// The window's following of a Steam session it started, moved on by one look per refresh:
// Steam's update log read on from where it stood at the start (once per look, for the update's
// progress and the watch alike), the watch's verdict, and what the update's card needs. A value:
// each refresh takes a copy off the main thread and hands it back moved on.
struct SteamFollowing {
    using Clock = std::chrono::steady_clock;

    std::uint64_t id = 0; // which following: a look made for an earlier one is dropped
    std::filesystem::path logFile;
    SteamUpdateLog log;
    SteamWatch watch;
    std::chrono::system_clock::time_point started;
    std::string kept = {}; // the outcome last kept in the observations

    Clock::time_point at{};                       // the latest look
    Clock::time_point lastLine{};                 // when the update log last gained a line
    std::optional<Clock::time_point> doneAt = {}; // when the update was first seen through
    // The update's rate starts here: when, and at what amount (KB), it was first seen.
    std::optional<std::pair<Clock::time_point, std::uintmax_t>> rateStart = {};
    bool steamSeen = false;  // the session ran at some look
    bool updateOver = false; // Steam went, or its start is through: its update says no more

    // Follows `logFile` from its size now: Steam is about to be started.
    static SteamFollowing start(std::uint64_t id, const std::filesystem::path& logFile,
                                SteamWatchLimits limits, Clock::time_point now);

    // One look with what the refresh read: the session's processes, and whether the game runs
    // or Steam downloads it (then nothing is judged). What the watch concludes (the window up,
    // a fault, Steam gone) is kept in the data folder's observations for `check` and the report,
    // once per outcome.
    void look(const Runtime& runtime, std::span<const SessionProcess> processes, bool busy,
              Clock::time_point now);

    // Nothing is left to see: the update is over and the session has ended.
    bool over() const { return updateOver && watch.state() == SteamState::ended; }
};

} // namespace hollisk
