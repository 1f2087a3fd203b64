#pragma once

#include "Core/SessionTracking.h"
#include "Core/SteamUpdateLog.h"
#include "Core/TimeLimits.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace hollisk {

class Runtime;

// What can go wrong while Steam starts, as the watch tells it apart.
enum class SteamFault {
    helperCrashLoop, // the browser helper (steamwebhelper.exe) is started again and again
    noWindow,        // the client runs, its update is through, no browser helper lives
    clientExits,     // the client exits within seconds of each start
    updateStopped,   // the update log stands still mid-update, no browser helper
};

// The fault's short name, as the command line prints it and the observations keep it:
// "helper-crash-loop", "no-window", "client-exits", "update-stopped".
std::string_view faultName(SteamFault fault);
// None for any text that is not one of the names.
std::optional<SteamFault> faultNamed(std::string_view name);
// What was seen, in the user's terms: one sentence for the window's notice and the command's
// error line.
std::string_view faultText(SteamFault fault);

// When the watch calls something a fault. The defaults are the runner's limits; tests shorten
// them, nothing else changes them.
struct SteamWatchLimits {
    using Duration = std::chrono::steady_clock::duration;
    int helperStarts = limits::steamHelperStarts;
    Duration helperStartsWithin = limits::steamHelperStartsWithin;
    Duration windowSettled = limits::steamWindowSettled;
    Duration noWindow = limits::steamNoWindow;
    Duration clientShortLife = limits::steamClientShortLife;
    int clientShortLives = limits::steamClientShortLives;
    Duration clientGone = limits::steamClientGone;
    Duration updateStopped = limits::steamUpdateStopped;
};

// One look at a Steam session: what the process table and Steam's update log show at `at`.
struct SteamLook {
    using Clock = std::chrono::steady_clock;
    Clock::time_point at{};
    std::vector<int> clients; // processes of steam.exe
    std::vector<int> helpers; // processes of steamwebhelper.exe
    bool newLines = false;    // the update log gained whole lines since the last look
    bool updating = false;    // the update log shows a download that is not through
    bool updateDone = false;  // the update log shows the update through
    bool busy = false;        // the game runs, or Steam downloads it: never judged
    bool gameRunning = false; // the game runs (busy too)
};

// A look built from what a refresh already has: the session's processes (see
// sessionProcesses), Steam's update log read on from where `log` stands, and whether the game
// runs or Steam downloads it.
SteamLook steamLook(std::span<const SessionProcess> processes, SteamUpdateLog& log,
                    const std::filesystem::path& logFile, bool busy,
                    SteamLook::Clock::time_point at);
// Steam's update log in a runtime's prefix.
std::filesystem::path steamUpdateLogFile(const Runtime& runtime);
// A whole look at a runtime's session, for the command line: its processes, the update log,
// whether the game runs (isGameRunning) or downloads.
SteamLook steamLook(const Runtime& runtime, SteamUpdateLog& log, SteamLook::Clock::time_point at);

// Where the watch stands after a look.
enum class SteamState {
    watching, // Steam is starting or updating: nothing to say yet
    windowUp, // a browser helper has lived long enough to show Steam's window
    fault,    // see fault()
    ended,    // Steam's client is gone and nothing of the session says why
};

// Something the watch saw, for the observations: when (since the first look) and what
// ("client-start", "client-exit", "helper-start", "helper-exit", "update-start", "update-done",
// "busy", "window-up", "ended", or a fault's name).
struct SteamSignal {
    std::chrono::steady_clock::duration at{};
    std::string what;
    bool operator==(const SteamSignal&) const = default;
};

// Follows one Steam session, one look at a time, in the looks' order. Keeps judging after the
// window is up (a helper that starts crashing later is still a fault, a window the user closed
// is none); a fault stays said until the window comes up. Once the session has ended nothing
// changes. Never touches the session: ending or restarting it is the user's choice.
class SteamWatch {
  public:
    explicit SteamWatch(SteamWatchLimits limits = {}) : limits_(limits) {}

    SteamState look(const SteamLook& look);

    SteamState state() const { return state_; }
    std::optional<SteamFault> fault() const { return fault_; }
    // Whether the window was up at some look of this session.
    bool windowSeen() const { return windowSeen_; }
    // What the watch saw, oldest first; at most 64 signals, the latest kept.
    const std::vector<SteamSignal>& seen() const { return signals_; }

  private:
    using Clock = SteamLook::Clock;
    void signal(Clock::time_point at, std::string what);
    void judge(const SteamLook& look);

    SteamWatchLimits limits_;
    SteamState state_ = SteamState::watching;
    std::optional<SteamFault> fault_;
    bool windowSeen_ = false;
    std::vector<SteamSignal> signals_;

    std::optional<Clock::time_point> first_;
    std::vector<int> clients_;
    std::vector<int> helpers_;
    std::optional<Clock::time_point> clientSince_; // the running client's start
    std::optional<Clock::time_point> clientLeft_;  // when the client was last seen to go
    bool lastLifeShort_ = false;
    int shortLives_ = 0;
    std::optional<Clock::time_point> helperSince_;  // the living helper's start
    std::vector<Clock::time_point> helperStarts_;   // within helperStartsWithin
    std::optional<Clock::time_point> waitingSince_; // for a helper: start, update, helper gone
    std::optional<Clock::time_point> lastLine_;
    bool updateSeen_ = false;
    bool updateDone_ = false;
    bool busy_ = false;
    bool over_ = false; // the session ended: the state is final
};

} // namespace hollisk
