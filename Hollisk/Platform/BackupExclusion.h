#pragma once

#include <filesystem>

namespace hollisk {

// Keeps a folder out of the user's backups (Time Machine on macOS), for what can be made again
// and is too large and too busy to copy: compiled shaders. Hosts without such backups do
// nothing. Throws std::filesystem::filesystem_error naming the folder.
void excludeFromBackups(const std::filesystem::path& folder);

} // namespace hollisk
