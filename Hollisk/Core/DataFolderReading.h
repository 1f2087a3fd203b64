#pragma once

#include "Core/GameSessions.h"
#include "Core/SteamObservations.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace hollisk {

// A log the report takes, read before anything else happens.
struct TakenLog {
    std::string name;
    std::string content;
};

// A session of the game as the report shows it, with what was kept of its files.
struct ReportedGameSession {
    GameSession session;
    std::string logTail;                 // the last 200 lines of its game log, or empty
    std::vector<std::string> syncErrors; // the names of its kept SyncError files
};

// What the report reads of the data folder: never a link, never anything but a regular file,
// and a note for everything it could not read.
struct DataFolderReading {
    std::vector<TakenLog> commandLogs;    // the newest first
    std::optional<TakenLog> steamSession; // its last megabyte
    std::string engineSelection = "none";
    std::vector<SteamObservation> steamSessions;   // what the watch saw, oldest first
    std::vector<ReportedGameSession> gameSessions; // oldest first
    std::vector<std::string> steamNames;           // the account names the kept game logs print
    std::vector<std::string> notRead;              // "<item>: <why>", sorted
};

// Reads the engine selection, what the Steam watch saw, the game's sessions with their kept game
// logs and SyncError names, the ten newest command logs and the end of Steam's session log of a
// data folder, and nothing else of it, so Steam's own files (its config,
// "ssfn" files, userdata) never leave it. A log longer than a megabyte is taken from a whole line
// on.
DataFolderReading readDataFolder(const std::filesystem::path& root);

} // namespace hollisk
