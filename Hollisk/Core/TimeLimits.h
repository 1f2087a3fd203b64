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

} // namespace hollisk::limits
