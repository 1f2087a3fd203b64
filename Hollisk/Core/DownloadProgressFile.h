#pragma once

#include <filesystem>

namespace hollisk {

// Rewrites a download's progress file from its side files: "<bytes in the partial file>
// <bytes the last response announced in the headers file, 0 until known>". Replaced in one
// step, never flushed to disk: it only lives while the download does. Never fails.
void writeDownloadProgress(const std::filesystem::path& partial,
                           const std::filesystem::path& headers,
                           const std::filesystem::path& progress);

} // namespace hollisk
