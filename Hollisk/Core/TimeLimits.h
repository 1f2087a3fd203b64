#pragma once

#include <chrono>

// How long each program a command runs, and each wait of a command, may take. A program still
// running at its limit is ended and the command fails with TimedOut.
namespace hollisk::limits {

using namespace std::chrono_literals;

// A program run without a limit of its own (packing a report, for instance).
inline constexpr std::chrono::milliseconds program = 120s;
// How often a program's `whileWaiting` is called: about four times a second.
inline constexpr std::chrono::milliseconds whileWaitingInterval = 250ms;
// How long a program past its limit gets between SIGTERM and SIGKILL.
inline constexpr std::chrono::milliseconds terminationGrace = 100ms;

// The host checks: the translation probe and the optimization helper's probe.
inline constexpr std::chrono::milliseconds translationProbe = 10s;
inline constexpr std::chrono::milliseconds optimizationProbe = 25s;
// The engine's loader asked for its version by "check".
inline constexpr std::chrono::milliseconds loaderVersion = 10s;

// One download by curl: its own limit ("--max-time 600") and time to end on its own.
inline constexpr std::chrono::milliseconds download = 650s;
// Unpacking the graphics and dependency package.
inline constexpr std::chrono::milliseconds packageUnpack = 180s;

// codesign checking or removing an engine file's signature.
inline constexpr std::chrono::milliseconds codesign = 15s;
// Copying the shipped engine into its staging folder.
inline constexpr std::chrono::milliseconds engineCopy = 180s;
// Each program of a staged engine's startup check (wine and wineserver "--version").
inline constexpr std::chrono::milliseconds engineStartupCheck = 15s;

// wineboot creating the Windows environment.
inline constexpr std::chrono::milliseconds prefixCreation = 180s;
// The registry, which Wine's server writes as it exits, appearing after wineboot.
inline constexpr std::chrono::milliseconds registryWritten = 90s;
// winecfg setting the Windows version.
inline constexpr std::chrono::milliseconds windowsVersion = 30s;
// The engine's `reg` importing the game settings into the registry.
inline constexpr std::chrono::milliseconds registryImport = 30s;
// The official Steam installer.
inline constexpr std::chrono::milliseconds steamInstaller = 180s;

// Wine's server ending on its own after the last program of the prefix.
inline constexpr std::chrono::milliseconds serverSettling = 20s;
// The server asked to end its programs ("-k"), then waited for ("-w").
inline constexpr std::chrono::milliseconds serverKill = 20s;
inline constexpr std::chrono::milliseconds serverEnd = 10s;
// Asking whether a running server can still be reached: an answer comes at once.
inline constexpr std::chrono::milliseconds serverReach = 500ms;
// How long a signalled process gets to end: Wine's server writes the registry on SIGTERM.
inline constexpr std::chrono::milliseconds endGrace = 3s;
// How long ending a whole session may take before what is left is reported.
inline constexpr std::chrono::milliseconds sessionEnd = 30s;

// The watch over a Steam session Vantry started (see SteamWatch.h).
// Steam starts its browser helper once, and once more when it restarts itself after its own
// update; four starts within two minutes is a helper that crashes and is started again, while
// a helper that lives half a minute (below) has drawn Steam's window.
inline constexpr int steamHelperStarts = 4;
inline constexpr std::chrono::milliseconds steamHelperStartsWithin = 120s;
// A browser helper alive this long without being started again shows Steam's window: a helper
// that crashes does so within seconds of its start.
inline constexpr std::chrono::milliseconds steamWindowSettled = 30s;
// Steam's client normally starts its browser helper within seconds of its start or of its
// update's end; a cold start under Rosetta (the helper's code translated for the first time) on
// a busy two-core Mac takes about a minute. Three minutes without one is no window.
inline constexpr std::chrono::milliseconds steamNoWindow = 180s;
// A client that exits this soon after its start never got past its own start-up. Steam exits
// and starts again once after updating itself, so only three such lives in a row are a fault
// (or one that leaves the session without a window).
inline constexpr std::chrono::milliseconds steamClientShortLife = 20s;
inline constexpr int steamClientShortLives = 3;
// Steam is away this long between two lives of its client: the session has ended. Its restart
// after an update takes a few seconds.
inline constexpr std::chrono::milliseconds steamClientGone = 30s;
// Steam writes a line of its update log every few seconds while it downloads, and unpacking a
// package under Rosetta on a slow disk takes a few minutes between two lines; ten minutes with
// no new line, and no browser helper, is an update that stopped. A slow download that still
// writes lines is never one.
inline constexpr std::chrono::milliseconds steamUpdateStopped = 600s;
// The window's note on Steam's update comes sooner: three minutes without a line, and the page
// says the update "hasn't moved" (keep Steam open, check the connection), long enough that a
// slow mirror, or unpacking between two lines, is not taken for it. Only the watch's ten
// minutes are a fault.
inline constexpr std::chrono::milliseconds steamUpdateNotMoved = 180s;
// Steam's own window shows within a minute or two of its update's end: from then on the window
// stops saying "Steam is starting…", as Steam says more.
inline constexpr std::chrono::milliseconds steamStarting = 120s;
// The "watch" action follows a session at most this long: past the longest first update of
// Steam on a slow connection.
inline constexpr std::chrono::milliseconds steamWatch = 1800s;
// How often the "watch" action looks at the session.
inline constexpr std::chrono::milliseconds steamWatchInterval = 1s;
// Adding to what the watch saw waits this long at most for another writer (the window, or a
// second "watch"), which holds the file for one read and one write of a few kilobytes; a
// writer that holds it longer is stuck, and waiting on would stall the window's refresh.
inline constexpr std::chrono::milliseconds steamWatchLock = 2s;

// The game's following (see GameFollowing.h): how long after Play the game may take to show
// (Steam may update it first), and how often "game-watch" looks at it.
inline constexpr std::chrono::milliseconds gameAppearing = 900s;
inline constexpr std::chrono::milliseconds gameWatchInterval = 1s;

} // namespace hollisk::limits
