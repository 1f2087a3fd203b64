#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace hollisk {

// A child's complete environment, name -> value.
using Environment = std::map<std::string, std::string>;

// How a child is detached from us, for processes that outlive the command (Steam).
struct Detachment {
    std::filesystem::path workingFolder;
};

// Starts a program with an argument vector, never through a shell. With no environment the
// child inherits ours. Its standard output and error go to `output`; every other descriptor of
// ours is close-on-exec and stays behind. Two kinds of child and nothing in between: a runner
// child (no detachment) is killed when this process ends, however it ends; a detached child
// outlives us and gets its own session (no signal to our process group reaches it), standard
// input from /dev/null, its own working folder, and none of the descriptors our parent may have
// left open for us.
// Throws std::system_error when it cannot start.
pid_t spawnProcess(const std::filesystem::path& executable,
                   const std::vector<std::string>& arguments,
                   const std::optional<Environment>& environment, int output,
                   const std::optional<Detachment>& detachment = std::nullopt);

// Waits for a child until the deadline, polling with short sleeps that grow to 50 ms so a fast
// child costs about a millisecond. Returns its status (exit code, or the number of the signal
// that ended it), or none when it is still running at the deadline.
std::optional<int> waitForExit(pid_t child, std::chrono::steady_clock::time_point deadline);

} // namespace hollisk
