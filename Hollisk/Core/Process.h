#pragma once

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
// Throws std::system_error when it cannot start. A runner child is best owned by a Child
// (Core/Child.h), which ends and reaps it on every way out.
pid_t spawnProcess(const std::filesystem::path& executable,
                   const std::vector<std::string>& arguments,
                   const std::optional<Environment>& environment, int output,
                   const std::optional<Detachment>& detachment = std::nullopt);

} // namespace hollisk
