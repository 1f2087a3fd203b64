#include "Base/RetryOnInterrupt.h"
#include "Platform/TiedChild.h"

#include <csignal>
#include <spawn.h>
#include <string>
#include <sys/event.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

namespace hollisk {

namespace {

// A guard, started as an orphan so that launchd reaps it, waits for either of two processes
// to exit. When we go first, it kills the child; when the child goes first, it simply ends.
// Only system calls between fork and _exit: we may have other threads.
void startGuard(pid_t parent, pid_t child) {
    const pid_t middle = ::fork();
    if (middle < 0) return; // the child still runs; it merely loses its guard
    if (middle == 0) {
        if (::fork() != 0) ::_exit(0);
        // Hold nothing of ours: not a lock, not the pipe a window reads our output from.
        for (int fd = 0, last = ::getdtablesize(); fd < last; ++fd)
            ::close(fd);
        const int queue = ::kqueue();
        if (queue < 0) ::_exit(0); // no guard rather than a wrong kill
        struct kevent watches[2];
        EV_SET(&watches[0], parent, EVFILT_PROC, EV_ADD | EV_ONESHOT, NOTE_EXIT, 0, nullptr);
        EV_SET(&watches[1], child, EVFILT_PROC, EV_ADD | EV_ONESHOT, NOTE_EXIT, 0, nullptr);
        struct kevent fired[2];
        // A watch that cannot be added (ESRCH: that process is already gone) comes back at once
        // as an EV_ERROR event, so a parent that died before we watched still counts.
        const int count =
            retryOnInterrupt([&] { return ::kevent(queue, watches, 2, fired, 2, nullptr); });
        if (count <= 0) ::_exit(0);
        for (int i = 0; i < count; ++i) {
            if (static_cast<pid_t>(fired[i].ident) == child) ::_exit(0);
        }
        ::kill(child, SIGKILL);
        ::_exit(0);
    }
    retryOnInterrupt([&] { return ::waitpid(middle, nullptr, 0); });
}

} // namespace

pid_t spawnTiedChild(const char* program, char* const argv[], char* const envp[], int output) {
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, output, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&files, output, STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

    pid_t child = 0;
    const int error = ::posix_spawn(&child, program, &files, &attributes, argv, envp);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    if (error != 0)
        throw std::system_error(error, std::generic_category(),
                                "Could not start " + std::string(program));
    startGuard(::getpid(), child);
    return child;
}

} // namespace hollisk
