#pragma once

#include "Core/SteamWatch.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace hollisk {

// What the watch saw of one Steam session, for the status report and `check`: signals and
// times only, nothing private (no paths, no account, no process names but Steam's own).
struct SteamObservation {
    std::int64_t started = 0; // the first look, in seconds since 1970 (UTC)
    std::string remedy;       // the remedy in force, by name; empty for the plain start
    // "window-up", a fault's name (see faultName), "ended", "watching", or "game-running"
    std::string outcome;
    std::vector<SteamSignal> seen;
    bool operator==(const SteamObservation&) const = default;
};

// The last sessions' observations in "steam-watch.json", oldest first. A missing, damaged or
// hostile file, or an entry that is not exactly of the written form, gives nothing for it; never
// an error.
std::vector<SteamObservation> readObservations(const std::filesystem::path& file);
// The same from the file's text.
std::vector<SteamObservation> parseObservations(std::string_view text);
// Adds an observation, keeping the last 8, and replaces the file atomically. The `watch`
// command and the window may both add one at once: each holds an advisory lock on
// "steam-watch.lock" beside the file while it reads and replaces it, waiting for the other a
// moment at most. Throws the platform's error.
void recordObservation(const std::filesystem::path& file, const SteamObservation& observation);
// The watch's outcome as the file names it: "window-up", a fault's name, "ended", "watching".
std::string outcomeOf(const SteamWatch& watch);
// The outcome of a `watch` that saw the game run, which Steam started: nothing left to judge.
inline constexpr char gameRunningOutcome[] = "game-running";
// What a watch saw of a session whose first look was at `started`, with the remedy remembered
// in `remedyFile` then.
SteamObservation observationOf(const SteamWatch& watch,
                               std::chrono::system_clock::time_point started,
                               const std::filesystem::path& remedyFile);
// The observation as one line: its time, remedy, outcome and signals ("+12s helper-start").
std::string describe(const SteamObservation& observation);

} // namespace hollisk
