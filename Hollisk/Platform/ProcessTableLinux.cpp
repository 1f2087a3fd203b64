#include "ProcessTable.h"

#include <charconv>
#include <dirent.h>
#include <fstream>
#include <unistd.h>

namespace hollisk {

std::vector<int> listProcesses(size_t limit) {
    std::vector<int> pids;
    DIR* proc = ::opendir("/proc");
    if (!proc) return pids;
    while (const dirent* entry = ::readdir(proc)) {
        if (pids.size() >= limit) break;
        int pid = 0;
        const char* end = entry->d_name + std::char_traits<char>::length(entry->d_name);
        auto [last, error] = std::from_chars(entry->d_name, end, pid);
        if (error == std::errc() && last == end) pids.push_back(pid);
    }
    ::closedir(proc);
    return pids;
}

std::optional<std::string> processExecutable(int pid) {
    // The kernel's own path of the executable: already free of symbolic links.
    char buffer[4096];
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    const ssize_t length = ::readlink(link.c_str(), buffer, sizeof buffer);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof buffer) return std::nullopt;
    return std::string(buffer, static_cast<size_t>(length));
}

std::optional<std::string> processName(int pid) {
    const std::string file = "/proc/" + std::to_string(pid) + "/comm";
    std::ifstream in(file);
    std::string name;
    if (!std::getline(in, name) || name.empty()) return std::nullopt;
    return name;
}

} // namespace hollisk
