#pragma once

#include <filesystem>
#include <string>

namespace hollisk {

// SHA-256 of a file's content as 64 lowercase hexadecimal digits. Reads in 1 MiB blocks, so
// memory stays constant however large the file is. Throws std::filesystem::filesystem_error
// when the file cannot be opened or read, or is not a regular file (a FIFO would block).
std::string digest(const std::filesystem::path& file);

} // namespace hollisk
