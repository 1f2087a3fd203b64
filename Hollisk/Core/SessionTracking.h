#pragma once

#include "GameProfile.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace hollisk {

class Runtime;

// Whether some process's executable (links resolved) lies inside the folder. Scans at most
// 8192 processes; unreadable entries are skipped.
bool hasLiveEngine(const std::filesystem::path& folder);

// The names of the live processes whose executable lies inside the folder (the executable's
// file name when a process has no readable name), in process table order.
std::vector<std::string> liveEngineProcesses(const std::filesystem::path& folder);

// Whether Steam's game-process log leaves the game's process tracked: started (a start line
// naming the executable) and not yet ended or removed from the running list.
bool hasTrackedGame(std::string_view log, const GameProfile& profile);

// The game runs: a process of the engine is alive and the last 128 KiB of Steam's process log
// leave the game tracked. Never fails.
bool isGameRunning(const Runtime& runtime);

} // namespace hollisk
