/*
 * Starts a process and waits for it by polling waitpid, which has no timeout of its own. pid_
 * carries the ownership: a move or a successful wait sets it to -1, and the destructor and
 * signal() then leave the process alone.
 */
#include "Core/Child.h"

#include "Base/RetryOnInterrupt.h"
#include "Core/Log.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <utility>

namespace hollisk {

namespace {

using std::chrono::steady_clock;

std::optional<int> reap(pid_t child, int flags) {
    int status = 0;
    const pid_t result = retryOnInterrupt([&] { return ::waitpid(child, &status, flags); });
    // Zero comes back only with WNOHANG, while the child still runs.
    if (result == 0) return std::nullopt;
    if (result < 0) throw std::system_error(errno, std::generic_category(), "waitpid");
    // Exit code 9 and death by SIGKILL both give 9.
    return WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status);
}

// Polls with short sleeps that grow to 50 ms, so a fast child costs about a millisecond.
std::optional<int> waitForExit(pid_t child, steady_clock::time_point deadline) {
    using namespace std::chrono;
    auto pause = microseconds(500);
    for (;;) {
        // Polled before the deadline is looked at, so a deadline already past still gets one look;
        // the destructor relies on that.
        if (auto status = reap(child, WNOHANG)) return status;
        const auto now = steady_clock::now();
        if (now >= deadline) return std::nullopt;
        // Never sleeps past the deadline: with 3 ms left and a pause of 8 ms it sleeps about 3 ms.
        std::this_thread::sleep_for(std::min<steady_clock::duration>(pause, deadline - now));
        pause = std::min<microseconds>(pause * 2, milliseconds(50));
    }
}

} // namespace

Child::Child(const std::filesystem::path& executable, const std::vector<std::string>& arguments,
             const std::optional<Environment>& environment, int output)
    : pid_(spawnProcess(executable, arguments, environment, output)) {}

Child::Child(Child&& other) noexcept : pid_(std::exchange(other.pid_, -1)) {}

Child::~Child() {
    if (pid_ < 0) return;
    try {
        if (!waitForExit(pid_, steady_clock::now())) {
            ::kill(pid_, SIGKILL);
            waitForExit(pid_, steady_clock::time_point::max());
        }
    } catch (const std::system_error& error) {
        // Not our child to wait for any more: nothing left to reap.
        logFailure(LogCategory::processes,
                   "process " + std::to_string(pid_) + " was not reaped: " + error.what());
    }
}

std::optional<int> Child::waitUntil(steady_clock::time_point deadline, steady_clock::duration slice,
                                    const std::function<void()>& between) {
    for (;;) {
        // With a deadline 10 s away and a slice of 3 s, `between` runs after about 3, 6 and 9 s.
        // Without `between` the first wait lasts to the deadline, so the empty function is never
        // called.
        const auto wake = between ? std::min(deadline, steady_clock::now() + slice) : deadline;
        if (auto status = waitForExit(pid_, wake)) {
            // The system may reuse a reaped pid, so it must not be signalled again.
            pid_ = -1;
            return status;
        }
        if (steady_clock::now() >= deadline) return std::nullopt;
        between();
    }
}

void Child::signal(int number) const {
    // kill with -1 would signal every process we are permitted to.
    if (pid_ >= 0) ::kill(pid_, number);
}

} // namespace hollisk
