#pragma once

// The names of what lives in a game's data folder. They are what a data folder written by an
// earlier version holds, and what the window and the commands agree on: change one only with a
// way to read the old name.
namespace hollisk::names {

// Markers and state files.
inline constexpr char runtimeReady[] = "runtime-ready";       // written last by a preparation
inline constexpr char licenseAccepted[] = "license-accepted"; // written by the window
inline constexpr char operationLock[] = "operation.lock";
inline constexpr char resetJournal[] = "reset-journal.json";
inline constexpr char engineSelection[] = "engine-selection.json";
inline constexpr char steamSignInConfirmed[] = "steam-sign-in-confirmed"; // written by the window
inline constexpr char steamSession[] = "steam-session.json"; // how the running Steam was started
inline constexpr char steamRemedy[] = "steam-remedy.json";   // the remedy in force for Steam
inline constexpr char steamWatch[] = "steam-watch.json";     // what the watch saw of Steam
inline constexpr char steamWatchLock[] = "steam-watch.lock"; // held while one is added to it
inline constexpr char gameSessions[] = "game-sessions.json"; // the last sessions of the game
inline constexpr char gameDigest[] = "game-digest.json";     // the game executable's, by its stamp
inline constexpr char importCheck[] = "import-check.json";   // what the installed build imports
inline constexpr char gameStopped[] = "game-stopped";        // when `stop` last ended the game
inline constexpr char gstreamerRegistry[] = "gstreamer-registry.bin";
inline constexpr char gameSettings[] = "game-settings.json"; // what the player chose (GameSettings)
// In the prefix: what its registry was given last of those settings.
inline constexpr char gameSettingsGiven[] = "vantry-game-settings.json";

// Folders, and what is in them.
inline constexpr char prefix[] = "prefix";
inline constexpr char engine[] = "engine";
inline constexpr char installedEngineStart[] = "engine-"; // + the engine's version
// An installed engine that failed its check, kept aside until a later preparation succeeds:
// + the engine's version, "-" and a UUID.
inline constexpr char damagedEngineStart[] = "damaged-engine-";
inline constexpr char deps[] = "deps";
inline constexpr char downloads[] = "downloads";
inline constexpr char downloadProgressExtension[] = ".progress";
inline constexpr char logs[] = "logs";
inline constexpr char steamSessionLog[] = "steam-session.log";
// The files of earlier game sessions, kept before the next start rewrites them: one folder per
// session, named for its start in UTC ("2027-01-04-224310").
inline constexpr char gameSessionsFolder[] = "game-sessions";
inline constexpr char shaderCache[] = "shader-cache"; // D3DMetal's, kept (see ShaderCache.h)

// Folders a command makes for a while and names with a UUID after these beginnings.
inline constexpr char resetKeepStart[] = "reset-kept-";
inline constexpr char removedPrefixStart[] = "prefix-removed-";
inline constexpr char depsStagingStart[] = "deps-staging-";
inline constexpr char engineStagingStart[] = "engine-staging-";
inline constexpr char hashStagingStart[] = "hash-staging-";
inline constexpr char settingsStagingStart[] = "settings-staging-"; // a registry file, + ".reg"
inline constexpr char reportStagingStart[] = "report-staging-";     // an earlier version's

} // namespace hollisk::names
