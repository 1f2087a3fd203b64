#pragma once

#include <filesystem>
#include <string>

namespace hollisk {

// The platform's error for a failed file operation, naming the file.
std::filesystem::filesystem_error fileError(const char* what, const std::filesystem::path& file,
                                            int error);

// The whole content of a file. Throws std::filesystem::filesystem_error naming the file.
std::string readFile(const std::filesystem::path& file);

} // namespace hollisk
