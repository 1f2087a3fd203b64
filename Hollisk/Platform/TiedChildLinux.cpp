#include "Base/FileDescriptor.h"
#include "Base/FullTransfer.h"
#include "Platform/TiedChild.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

namespace hollisk {

namespace {

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void report(int channel, int error) {
    writeFully(channel, &error, sizeof error);
    ::_exit(127);
}

} // namespace

pid_t spawnTiedChild(const char* program, char* const argv[], char* const envp[], int output) {
    // A close-on-exec pipe tells an exec failure from a started program: it closes silently on
    // exec, or carries the child's errno.
    int channel[2];
    if (::pipe2(channel, O_CLOEXEC) != 0)
        throw std::system_error(errno, std::generic_category(),
                                "Could not start " + std::string(program));
    FileDescriptor reading(channel[0]), writing(channel[1]);

    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child < 0)
        throw std::system_error(errno, std::generic_category(),
                                "Could not start " + std::string(program));
    if (child == 0) {
        // The kernel kills us when the thread that forked us ends. If our parent is already gone
        // before we asked, nobody would: then we must not start at all.
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) report(writing.get(), errno);
        if (::getppid() != parent) report(writing.get(), ESRCH);
        struct sigaction defaults = {};
        defaults.sa_handler = SIG_DFL;
        ::sigaction(SIGPIPE, &defaults, nullptr);
        if (::dup2(output, STDOUT_FILENO) < 0 || ::dup2(output, STDERR_FILENO) < 0)
            report(writing.get(), errno);
        ::execve(program, argv, envp);
        report(writing.get(), errno);
    }
    writing.reset();

    int error = 0;
    if (readFully(reading.get(), &error, sizeof error) == static_cast<ssize_t>(sizeof error)) {
        retryOnInterrupt([&] { return ::waitpid(child, nullptr, 0); });
        throw std::system_error(error, std::generic_category(),
                                "Could not start " + std::string(program));
    }
    return child;
}

} // namespace hollisk
