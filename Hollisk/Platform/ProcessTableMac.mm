#include "Platform/ProcessTable.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <libproc.h>
#include <string>
#include <sys/param.h>
#include <sys/proc.h>
#include <sys/proc_info.h>
#include <sys/sysctl.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace hollisk {

namespace {

std::optional<proc_bsdinfo> bsdInfo(int pid) {
    proc_bsdinfo info{};
    if (proc_pidinfo(pid, PROC_PIDTBSDINFO, 0, &info, PROC_PIDTBSDINFO_SIZE) !=
        PROC_PIDTBSDINFO_SIZE)
        return std::nullopt;
    return info;
}

} // namespace

std::vector<int> listProcesses(size_t limit) {
    std::vector<pid_t> pids(limit, 0);
    int count = proc_listallpids(pids.data(), static_cast<int>(pids.size() * sizeof(pid_t)));
    if (count < 0)
        throw ProcessTableUnreadable(std::string("proc_listallpids: ") + std::strerror(errno));
    pids.resize(static_cast<size_t>(std::min<int>(count, static_cast<int>(limit))));
    if (pids.size() < limit && std::ranges::find(pids, ::getpid()) == pids.end())
        throw ProcessTableUnreadable("proc_listallpids does not list Vantry");
    return {pids.begin(), pids.end()};
}

std::optional<std::string> processExecutable(int pid) {
    char buffer[4096] = {};
    if (proc_pidpath(pid, buffer, sizeof buffer) <= 0) return std::nullopt;
    char resolved[PATH_MAX];
    if (!realpath(buffer, resolved)) return std::string(buffer);
    return std::string(resolved);
}

std::optional<uid_t> processOwner(int pid) {
    const auto info = bsdInfo(pid);
    if (!info) return std::nullopt;
    return info->pbi_ruid;
}

std::optional<int> processParent(int pid) {
    const auto info = bsdInfo(pid);
    if (!info) return std::nullopt;
    return static_cast<int>(info->pbi_ppid);
}

std::vector<std::string> processArguments(int pid) {
    // KERN_PROCARGS2: the argument count, the executable's path, zero padding, then the
    // arguments, each ended by a zero.
    int argumentMax = 0;
    size_t size = sizeof argumentMax;
    int maxQuery[] = {CTL_KERN, KERN_ARGMAX};
    if (sysctl(maxQuery, 2, &argumentMax, &size, nullptr, 0) != 0 || argumentMax <= 0) return {};
    std::vector<char> buffer(static_cast<size_t>(argumentMax));
    size = buffer.size();
    int query[] = {CTL_KERN, KERN_PROCARGS2, pid};
    if (sysctl(query, 3, buffer.data(), &size, nullptr, 0) != 0 || size < sizeof(int)) return {};
    int count = 0;
    std::memcpy(&count, buffer.data(), sizeof count);
    const char* at = buffer.data() + sizeof count;
    const char* end = buffer.data() + size;
    at = std::find(at, end, '\0');
    at = std::find_if(at, end, [](char c) { return c != '\0'; });
    std::vector<std::string> arguments;
    while (at < end && static_cast<int>(arguments.size()) < count) {
        const char* stop = std::find(at, end, '\0');
        arguments.emplace_back(at, stop);
        at = stop + 1;
    }
    return arguments;
}

ProcessHandle::ProcessHandle(int pid) : pid_(pid) {}

ProcessHandle::ProcessHandle(ProcessHandle&& other) noexcept
    : pid_(other.pid_), fd_(std::exchange(other.fd_, -1)), gone_(other.gone_) {}

ProcessHandle& ProcessHandle::operator=(ProcessHandle&& other) noexcept {
    pid_ = other.pid_;
    fd_ = std::exchange(other.fd_, -1);
    gone_ = other.gone_;
    return *this;
}

ProcessHandle::~ProcessHandle() = default;

bool ProcessHandle::signal(int number) const {
    return ::kill(pid_, number) == 0;
}

bool ProcessHandle::ended() const {
    if (::kill(pid_, 0) != 0) return errno == ESRCH;
    const auto info = bsdInfo(pid_);
    return !info || info->pbi_status == SZOMB;
}

} // namespace hollisk
