#include "ProcessTable.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <libproc.h>
#include <sys/param.h>
#include <vector>

namespace hollisk {

std::vector<int> listProcesses(size_t limit) {
    std::vector<pid_t> pids(limit, 0);
    int count = proc_listallpids(pids.data(), static_cast<int>(pids.size() * sizeof(pid_t)));
    pids.resize(static_cast<size_t>(std::max(0, std::min<int>(count, static_cast<int>(limit)))));
    return {pids.begin(), pids.end()};
}

std::optional<std::string> processExecutable(int pid) {
    char buffer[4096] = {};
    if (proc_pidpath(pid, buffer, sizeof buffer) <= 0) return std::nullopt;
    char resolved[PATH_MAX];
    if (!realpath(buffer, resolved)) return std::string(buffer);
    return std::string(resolved);
}

std::optional<std::string> processName(int pid) {
    char name[2 * MAXCOMLEN + 1] = {};
    if (proc_name(pid, name, sizeof name) <= 0) return std::nullopt;
    return std::string(name);
}

} // namespace hollisk
