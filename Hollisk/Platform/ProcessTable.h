#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <sys/types.h>
#include <vector>

namespace hollisk {

// The process table could not be read: no answer, rather than one without processes. Its text
// is a sentence the window shows as it stands (see phrases::unreadableProcesses).
class ProcessTableUnreadable : public std::runtime_error {
  public:
    explicit ProcessTableUnreadable(const std::string& why)
        : std::runtime_error("Vantry can't read the list of running processes (" + why +
                             "). Restart your Mac, then try again.") {}
};

// The identifiers of the system's processes, at most `limit` of them. Throws
// ProcessTableUnreadable when the system gives no list, or one without this very process.
std::vector<int> listProcesses(size_t limit);

// A process's executable with symbolic links resolved, read into at most 4096 bytes; none when
// it cannot be read (gone, another user's, a kernel thread).
std::optional<std::string> processExecutable(int pid);

// The user a process runs for (its real user ID); none when it cannot be read.
std::optional<uid_t> processOwner(int pid);

// The process that started it; none when it cannot be read.
std::optional<int> processParent(int pid);

// The arguments a process shows, its first included. Wine shows the Windows program there:
// "C:\windows\system32\services.exe" on Linux, after the loader's own path on macOS. Empty
// when they cannot be read.
std::vector<std::string> processArguments(int pid);

// One process, held so that a signal can only ever reach it: on Linux a pidfd, so a PID that
// ends and is taken by another process between a check and a signal is never hit; elsewhere
// the bare PID. Take the handle first, then check what the process is, then signal it.
class ProcessHandle {
  public:
    explicit ProcessHandle(int pid);
    ProcessHandle(ProcessHandle&& other) noexcept;
    ProcessHandle& operator=(ProcessHandle&& other) noexcept;
    ProcessHandle(const ProcessHandle&) = delete;
    ProcessHandle& operator=(const ProcessHandle&) = delete;
    ~ProcessHandle();

    int pid() const { return pid_; }
    // Sends the signal; false when the process has already ended.
    bool signal(int number) const;
    // Whether it has ended (a zombie waiting for its parent counts as ended).
    bool ended() const;

  private:
    int pid_;
    int fd_ = -1;
    bool gone_ = false; // ended before it was held: never signalled by a PID another may take
};

} // namespace hollisk
