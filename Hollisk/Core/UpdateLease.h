#pragma once

#include "Core/FileLock.h"
#include "Platform/Host.h"

#include <filesystem>

namespace hollisk {

// The per-user lock that keeps game commands (shared) and an application update (exclusive)
// apart. Whoever comes second fails at once with a message instead of waiting.
class UpdateLease {
  public:
    // The default location is the per-user "update-session.lock" (Host::updateLeaseFile).
    UpdateLease(bool exclusive,
                const std::filesystem::path& location = Host::current().updateLeaseFile());

  private:
    FileLock lock_;
};

} // namespace hollisk
