#pragma once

#include <filesystem>

namespace hollisk {

// Removes a temporary file or folder on every way out of a scope; errors while removing are
// ignored, since the work itself has already succeeded or failed by then.
class RemoveOnExit {
  public:
    explicit RemoveOnExit(std::filesystem::path location) : location_(std::move(location)) {}
    RemoveOnExit(const RemoveOnExit&) = delete;
    RemoveOnExit& operator=(const RemoveOnExit&) = delete;
    ~RemoveOnExit() {
        std::error_code ignored;
        std::filesystem::remove_all(location_, ignored);
    }

  private:
    std::filesystem::path location_;
};

} // namespace hollisk
