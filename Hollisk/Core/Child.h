#pragma once

#include "Core/Process.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace hollisk {

// A runner child (see spawnProcess) and its owner: one still running when the owner goes, on
// whatever way out, is killed (SIGKILL) and reaped, so no exception leaves it behind.
class Child {
  public:
    // Throws std::system_error when it cannot start.
    Child(const std::filesystem::path& executable, const std::vector<std::string>& arguments,
          const std::optional<Environment>& environment, int output);
    Child(Child&& other) noexcept;
    Child& operator=(Child&&) = delete;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child();

    // Waits for the child to end, at most until the deadline, and returns its status (exit code,
    // or the number of the signal that ended it), or none when it still runs at the deadline.
    // With `between`, that is called after every `slice` the child runs on, but not once the
    // deadline has come; what it throws ends the wait.
    std::optional<int> waitUntil(std::chrono::steady_clock::time_point deadline,
                                 std::chrono::steady_clock::duration slice = {},
                                 const std::function<void()>& between = {});

    // Sends a signal to the child while it has not been reaped.
    void signal(int number) const;

  private:
    pid_t pid_; // -1 once reaped
};

} // namespace hollisk
