#pragma once

#include "Core/GameProfile.h"
#include "Platform/ProcessTable.h"

#include <chrono>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace hollisk {

class Runtime;

// The Windows program a Wine process runs, as its arguments show it: the first that names an
// ".exe" ("C:\windows\system32\services.exe"); empty when none does.
std::string windowsProgram(const std::vector<std::string>& arguments);

// Whether a process of a prefix is Wine's own housekeeping (its server, or one of the programs
// Wine keeps running for a prefix by itself) rather than something the user runs.
bool isWineHousekeeping(const std::filesystem::path& executable,
                        const std::vector<std::string>& arguments);

// One process of a data root's session, held for signalling (see ProcessHandle).
struct SessionProcess {
    ProcessHandle handle;
    std::string name;  // the Windows program's file name, else the executable's
    bool housekeeping; // Wine's own, see isWineHousekeeping
};

// A data root's session: the processes of this user that run an engine program of it (inside
// "engine" or an "engine-*" folder of the data root), never this process or one of its
// ancestors. Whatever else lies under the data root is not the session's. Scans at most 8192
// processes; unreadable entries are skipped, an unreadable table throws ProcessTableUnreadable.
std::vector<SessionProcess> sessionProcesses(const std::filesystem::path& root);

// Ends processes gently: SIGTERM (Wine's server saves the registry on it), up to `grace` for
// them to go, then SIGKILL and up to `grace` again. Returns those still alive after that.
std::vector<SessionProcess> endProcesses(std::vector<SessionProcess> processes,
                                         std::chrono::milliseconds grace);

// Whether Steam's game-process log leaves the game's process tracked: started (a start line
// naming the executable) and not yet ended or removed from the running list.
bool hasTrackedGame(std::string_view log, const GameProfile& profile);

// Whether a session's processes run anything but Wine's own housekeeping: something the user
// has to close.
bool runsSomethingOfTheUser(std::span<const SessionProcess> processes);

// The game runs: the data root's session runs something of the user's, and either one of its
// processes runs the game's executable (Wine shows it among the process's arguments) or the last
// 128 KiB of Steam's process log leave the game tracked. Fails only with ProcessTableUnreadable.
bool isGameRunning(const Runtime& runtime);
// The same for a session already read (see sessionProcesses). Never fails.
bool isGameRunning(const Runtime& runtime, std::span<const SessionProcess> session);

} // namespace hollisk
