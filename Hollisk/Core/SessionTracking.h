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

// A live process found running an executable from inside a folder.
struct LiveProcess {
    int pid = 0;
    std::string name; // the executable's file name when the process has no readable name
};

// The live processes whose executable lies inside the folder, in process table order.
std::vector<LiveProcess> liveEngineProcesses(const std::filesystem::path& folder);

// Kills (SIGKILL) every live process whose executable lies inside the folder, each checked just
// before it is signalled.
void killLiveEngineProcesses(const std::filesystem::path& folder);

// Whether Steam's game-process log leaves the game's process tracked: started (a start line
// naming the executable) and not yet ended or removed from the running list.
bool hasTrackedGame(std::string_view log, const GameProfile& profile);

// The game runs: a process of the engine is alive and the last 128 KiB of Steam's process log
// leave the game tracked. Never fails.
bool isGameRunning(const Runtime& runtime);

} // namespace hollisk
