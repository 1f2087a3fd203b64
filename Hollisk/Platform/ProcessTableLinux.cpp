#include "Base/FullTransfer.h"
#include "Platform/ProcessTable.h"

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>

namespace hollisk {

namespace {

std::string procFile(int pid, const char* name) {
    return "/proc/" + std::to_string(pid) + "/" + name;
}

// The whole of a /proc file, empty when it cannot be read. A process may end between the open
// and the read, which then fails with ESRCH: read with plain calls, since a file stream of
// libstdc++ throws on a failed read whatever its exception mask.
std::string readProcFile(int pid, const char* name) {
    const int fd = ::open(procFile(pid, name).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t count = readFully(fd, buffer, sizeof buffer);
        if (count < 0) {
            text.clear();
            break;
        }
        text.append(buffer, static_cast<size_t>(count));
        if (static_cast<size_t>(count) < sizeof buffer) break;
    }
    ::close(fd);
    return text;
}

std::string firstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

// A number field of /proc/<pid>/status ("Uid:", "PPid:"), its first value.
std::optional<long> statusField(int pid, std::string_view field) {
    std::istringstream in(readProcFile(pid, "status"));
    for (std::string line; std::getline(in, line);) {
        if (!line.starts_with(field)) continue;
        const char* begin = line.data() + field.size();
        const char* end = line.data() + line.size();
        while (begin < end && (*begin == ' ' || *begin == '\t'))
            ++begin;
        long value = 0;
        if (std::from_chars(begin, end, value).ec != std::errc()) return std::nullopt;
        return value;
    }
    return std::nullopt;
}

} // namespace

std::vector<int> listProcesses(size_t limit) {
    std::vector<int> pids;
    DIR* proc = ::opendir("/proc");
    if (!proc) throw ProcessTableUnreadable(std::string("/proc: ") + std::strerror(errno));
    bool self = false;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(proc);
        if (!entry) break;
        if (pids.size() >= limit) break;
        int pid = 0;
        const char* end = entry->d_name + std::char_traits<char>::length(entry->d_name);
        auto [last, error] = std::from_chars(entry->d_name, end, pid);
        if (error != std::errc() || last != end) continue;
        pids.push_back(pid);
        self = self || pid == ::getpid();
    }
    const int error = errno;
    ::closedir(proc);
    if (error != 0) throw ProcessTableUnreadable(std::string("/proc: ") + std::strerror(error));
    // Something else covers /proc (an empty folder, a sandbox's own): its silence proves nothing.
    if (!self && pids.size() < limit) throw ProcessTableUnreadable("/proc does not list Vantry");
    return pids;
}

std::optional<std::string> processExecutable(int pid) {
    // The kernel's own path of the executable: already free of symbolic links.
    char buffer[4096];
    const std::string link = procFile(pid, "exe");
    const ssize_t length = ::readlink(link.c_str(), buffer, sizeof buffer);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof buffer) return std::nullopt;
    return std::string(buffer, static_cast<size_t>(length));
}

std::optional<uid_t> processOwner(int pid) {
    const auto uid = statusField(pid, "Uid:");
    if (!uid) return std::nullopt;
    return static_cast<uid_t>(*uid);
}

std::optional<int> processParent(int pid) {
    const auto parent = statusField(pid, "PPid:");
    if (!parent) return std::nullopt;
    return static_cast<int>(*parent);
}

std::vector<std::string> processArguments(int pid) {
    const std::string text = readProcFile(pid, "cmdline");
    // Zero-separated; Wine pads what it rewrites with zeros, so empty ones end the list.
    std::vector<std::string> arguments;
    for (size_t start = 0; start < text.size();) {
        const size_t end = std::min(text.find('\0', start), text.size());
        if (end == start) break;
        arguments.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return arguments;
}

ProcessHandle::ProcessHandle(int pid) : pid_(pid) {
    // Without pidfds (kernels before 5.3) the PID alone is used, as elsewhere.
    fd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    gone_ = fd_ < 0 && errno == ESRCH;
}

ProcessHandle::ProcessHandle(ProcessHandle&& other) noexcept
    : pid_(other.pid_), fd_(std::exchange(other.fd_, -1)), gone_(other.gone_) {}

ProcessHandle& ProcessHandle::operator=(ProcessHandle&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        pid_ = other.pid_;
        fd_ = std::exchange(other.fd_, -1);
        gone_ = other.gone_;
    }
    return *this;
}

ProcessHandle::~ProcessHandle() {
    if (fd_ >= 0) ::close(fd_);
}

bool ProcessHandle::signal(int number) const {
    if (gone_) return false;
    if (fd_ >= 0) return ::syscall(SYS_pidfd_send_signal, fd_, number, nullptr, 0) == 0;
    return ::kill(pid_, number) == 0;
}

bool ProcessHandle::ended() const {
    if (gone_) return true;
    if (fd_ >= 0) {
        // A pidfd turns readable once its process has exited.
        pollfd watch{fd_, POLLIN, 0};
        return ::poll(&watch, 1, 0) != 0;
    }
    if (::kill(pid_, 0) != 0) return errno == ESRCH;
    const auto text = firstLine(readProcFile(pid_, "stat"));
    const auto close = text.rfind(')');
    return close == std::string::npos || (close + 2 < text.size() && text[close + 2] == 'Z');
}

} // namespace hollisk
