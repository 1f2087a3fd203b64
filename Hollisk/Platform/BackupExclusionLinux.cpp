#include "Platform/BackupExclusion.h"

namespace hollisk {

// Linux has no system backup that reads a per-folder exclusion.
void excludeFromBackups(const std::filesystem::path&) {}

} // namespace hollisk
