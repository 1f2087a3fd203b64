#pragma once

#include "Base/FileDescriptor.h"

#include <filesystem>
#include <string>

namespace hollisk {

// An advisory flock on a file, taken without ever waiting. The file is created with mode 0600
// and opened close-on-exec, so Steam and the game, which outlive the command that started
// them, never inherit the lock. The lock ends when the object does; the file is never deleted.
class FileLock {
  public:
    FileLock(const std::filesystem::path& file, bool exclusive, const std::string& openFailure,
             const std::string& heldFailure);
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

  private:
    FileDescriptor fd_;
};

} // namespace hollisk
