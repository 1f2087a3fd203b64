#include "SessionTracking.h"

#include "Files.h"
#include "ProcessTable.h"
#include "Runtime.h"
#include "Split.h"
#include "Utf8.h"

#include <csignal>
#include <optional>
#include <unistd.h>

namespace hollisk {

namespace {

// Calls `found` with each live process whose executable lies inside the folder, until it
// answers false.
template <typename Found> void forEachLiveEngineProcess(const std::filesystem::path& folder, Found found) {
    std::error_code error;
    auto resolved = std::filesystem::weakly_canonical(folder, error);
    if (error) resolved = folder;
    const std::string prefix = resolved.string() + "/";
    for (int pid : listProcesses(8192)) {
        if (pid < 1) continue;
        if (auto executable = processExecutable(pid); executable && executable->starts_with(prefix))
            if (!found(pid, *executable)) return;
    }
}

} // namespace

bool hasLiveEngine(const std::filesystem::path& folder) {
    bool live = false;
    forEachLiveEngineProcess(folder, [&](int, const std::string&) { return !(live = true); });
    return live;
}

std::vector<LiveProcess> liveEngineProcesses(const std::filesystem::path& folder) {
    std::vector<LiveProcess> found;
    forEachLiveEngineProcess(folder, [&](int pid, const std::string& executable) {
        found.push_back({pid, processName(pid).value_or(std::filesystem::path(executable).filename())});
        return true;
    });
    return found;
}

void killLiveEngineProcesses(const std::filesystem::path& folder) {
    forEachLiveEngineProcess(folder, [](int pid, const std::string&) {
        ::kill(pid, SIGKILL);
        return true;
    });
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

bool isGameRunning(const Runtime& runtime) {
    if (!hasLiveEngine(runtime.engine())) return false;
    const auto log = runtime.steam().parent_path() / "logs/gameprocess_log.txt";
    std::string bytes;
    try {
        bytes = readFileTail(log, 128 * 1024);
    } catch (const std::filesystem::filesystem_error&) {
        return false;
    }
    if (!isValidUTF8(bytes)) bytes = decodeReplacingInvalid(bytes);
    return hasTrackedGame(bytes, runtime.profile());
}

} // namespace hollisk
