#include "Core/SessionTracking.h"

#include "Core/DataFolderNames.h"
#include "Core/Files.h"
#include "Core/Log.h"
#include "Core/Runtime.h"
#include "Core/Split.h"
#include "Core/Utf8.h"
#include "Platform/ProcessTable.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <csignal>
#include <optional>
#include <set>
#include <thread>
#include <unistd.h>

namespace hollisk {

namespace {

// What Wine runs for a prefix by itself, whatever the user starts. Left over after our own
// preparation steps, after a killed command, or for seconds after the last program of a prefix
// ends, none of it is a session the user would have to close, and all of it may be ended.
constexpr auto housekeepingPrograms = std::to_array<std::string_view>({
    "services.exe",        // the service manager, started with every prefix
    "winedevice.exe",      // runs the prefix's drivers as services
    "plugplay.exe",        // the plug and play service
    "svchost.exe",         // hosts further services
    "rpcss.exe",           // the RPC service
    "explorer.exe",        // the desktop and system tray Wine keeps for a prefix
    "conhost.exe",         // the console of console programs
    "start.exe",           // starts programs for the loader, then waits for them
    "wineboot.exe",        // creates and updates the prefix (it starts itself again on a first use)
    "winecfg.exe",         // our own Windows version step
    "rundll32.exe",        // wineboot installs Wine's own setup through it
    "winemenubuilder.exe", // desktop menu entries (turned off, but named for safety)
});

std::string lower(std::string text) {
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Whether the resolved executable lies inside "engine" or an "engine-*" folder of the root.
bool isEngineProgram(std::string_view executable, const std::string& rootPrefix) {
    if (!executable.starts_with(rootPrefix)) return false;
    const auto rest = executable.substr(rootPrefix.size());
    const auto slash = rest.find('/');
    if (slash == std::string_view::npos || slash + 1 == rest.size()) return false;
    const auto folder = rest.substr(0, slash);
    return folder == names::engine || folder.starts_with(names::installedEngineStart);
}

// This process and the ones that started it: a command run from inside a data root (a bundle
// placed there) must never count itself, or the window that started it, as a session.
std::set<int> ourselvesAndAncestors() {
    std::set<int> chain;
    for (int pid = ::getpid(); pid > 1 && chain.insert(pid).second;)
        pid = processParent(pid).value_or(0);
    return chain;
}

} // namespace

std::string windowsProgram(const std::vector<std::string>& arguments) {
    for (const auto& argument : arguments)
        if (lower(argument).ends_with(".exe")) return argument;
    return {};
}

bool isWineHousekeeping(const std::filesystem::path& executable,
                        const std::vector<std::string>& arguments) {
    if (executable.filename() == "wineserver") return true;
    auto program = lower(windowsProgram(arguments));
    std::ranges::replace(program, '/', '\\');
    // Only Wine's own copies in the Windows folder: a game or Steam helper that happens to
    // carry one of these names elsewhere is the user's.
    if (!program.starts_with("c:\\windows\\")) return false;
    const auto name = std::string_view(program).substr(program.rfind('\\') + 1);
    return std::ranges::find(housekeepingPrograms, name) != housekeepingPrograms.end();
}

std::vector<SessionProcess> sessionProcesses(const std::filesystem::path& root) {
    std::error_code error;
    auto resolved = std::filesystem::weakly_canonical(root, error);
    if (error) resolved = root;
    const std::string rootPrefix = (resolved / "").string();
    const uid_t user = ::getuid();
    std::optional<std::set<int>> excluded; // read only once a candidate is found

    std::vector<SessionProcess> found;
    for (int pid : listProcesses(8192)) {
        if (pid < 1) continue;
        const auto executable = processExecutable(pid);
        if (!executable || !isEngineProgram(*executable, rootPrefix)) continue;
        // Held first, then checked: the facts below are the held process's, whatever happens
        // to its PID meanwhile.
        ProcessHandle handle(pid);
        if (processOwner(pid) != user || processExecutable(pid) != executable) continue;
        if (!excluded) excluded = ourselvesAndAncestors();
        if (excluded->contains(pid)) continue;
        const auto arguments = processArguments(pid);
        const auto program = windowsProgram(arguments);
        std::string name = program.empty() ? std::filesystem::path(*executable).filename().string()
                                           : program.substr(program.find_last_of("\\/") + 1);
        const bool housekeeping = isWineHousekeeping(*executable, arguments);
        if (handle.ended()) continue;
        found.push_back({std::move(handle), std::move(name), housekeeping});
    }
    return found;
}

std::vector<SessionProcess> endProcesses(std::vector<SessionProcess> processes,
                                         std::chrono::milliseconds grace) {
    auto waitForEnd = [&] {
        const auto deadline = std::chrono::steady_clock::now() + grace;
        for (;;) {
            std::erase_if(processes, [](const SessionProcess& p) { return p.handle.ended(); });
            if (processes.empty() || std::chrono::steady_clock::now() >= deadline) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    };
    for (const auto& process : processes)
        process.handle.signal(SIGTERM);
    waitForEnd();
    for (const auto& process : processes)
        process.handle.signal(SIGKILL);
    waitForEnd();
    return processes;
}

bool hasTrackedGame(std::string_view log, const GameProfile& profile) {
    const std::string started = "AppID " + profile.steamID + " adding PID ";
    const std::string removed = "Remove " + profile.steamID + " from running list";
    const std::string endedPrefix = "AppID " + profile.steamID + " no longer tracking PID ";
    std::optional<std::string> tracked;
    std::string ended; // the end line's substring for the tracked PID, kept with it
    for (auto line : split(log, '\n')) {
        // Windows Steam may end its lines with CR LF: a PID must not keep the CR.
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.empty()) continue;
        if (line.find(started) != std::string_view::npos &&
            line.find(profile.executable) != std::string_view::npos) {
            constexpr std::string_view adding = "adding PID ";
            auto pid = line.substr(line.rfind(adding) + adding.size());
            tracked = std::string(pid.substr(0, pid.find(' ')));
            ended = endedPrefix + *tracked + ",";
        }
        if (line.find(removed) != std::string_view::npos) tracked.reset();
        if (tracked && line.find(ended) != std::string_view::npos) tracked.reset();
    }
    return tracked.has_value();
}

bool runsSomethingOfTheUser(std::span<const SessionProcess> processes) {
    return std::ranges::any_of(processes,
                               [](const SessionProcess& process) { return !process.housekeeping; });
}

bool isGameRunning(const Runtime& runtime) {
    return isGameRunning(runtime, sessionProcesses(runtime.root()));
}

bool isGameRunning(const Runtime& runtime, std::span<const SessionProcess> session) {
    if (!runsSomethingOfTheUser(session)) return false;
    // Steam's log forgets a game that runs on when the client that started it is started again
    // or the log is rotated; the game's own process says so whatever the log says.
    const auto executable = lower(runtime.profile().executable);
    if (std::ranges::any_of(session, [&](const SessionProcess& p) {
            return !p.housekeeping && lower(p.name) == executable;
        }))
        return true;
    const auto log = runtime.steam().parent_path() / "logs/gameprocess_log.txt";
    std::string bytes;
    try {
        bytes = readFileTail(log, 128 * 1024);
    } catch (const std::filesystem::filesystem_error& error) {
        // Steam writes it once it has started a game.
        if (error.code() != std::errc::no_such_file_or_directory)
            logFailure(LogCategory::session, error.what());
        return false;
    }
    if (!isValidUTF8(bytes)) bytes = decodeReplacingInvalid(bytes);
    return hasTrackedGame(bytes, runtime.profile());
}

} // namespace hollisk
