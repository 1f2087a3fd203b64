#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace hollisk {

class Runtime;

// Where the files of one session are found and what they are called. The game's log and its
// "SyncError_*.txt" files lie in a Windows user's "Documents/My Games/<game>/"; the protection
// log beside the game's executable.
inline constexpr char gameLogName[] = "warnings.log";
inline constexpr char syncErrorStart[] = "SyncError_";
inline constexpr char syncErrorEnd[] = ".txt";
inline constexpr char protectionLogName[] = "anticheat.log";
// A game log of a long session runs to a few megabytes; what is beyond is the start of a
// session that went on for days, or not the game's.
inline constexpr std::size_t keptGameLogLimit = 16 << 20;

// The name of a session's evidence folder under "game-sessions/": its start in UTC,
// "2027-01-04-224310".
std::string evidenceFolderName(std::int64_t start);

// Before the game starts again, keeps the files its previous session left (its log, its new
// SyncError files, the protection log) in "game-sessions/<start>/" of the data folder and
// records the folder in "game-sessions.json": the next start rewrites them. Only regular files,
// never through a link, each and all of them bounded; the newest keptGameSessions folders stay.
// Nothing while the game runs. Never fails the launch: what cannot be kept is logged.
void keepGameEvidence(const Runtime& runtime);

// The same for a Wine prefix, the folder of the game's executable, the game's folder name under
// "My Games" and a data folder.
void keepGameEvidence(const std::filesystem::path& prefix, const std::filesystem::path& gameFolder,
                      const std::string& myGamesFolder, const std::filesystem::path& root);

} // namespace hollisk
