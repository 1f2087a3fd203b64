#pragma once

#include <filesystem>
#include <string>

namespace hollisk {

// The platform's error for a failed file operation, naming the file.
std::filesystem::filesystem_error fileError(const char* what, const std::filesystem::path& file,
                                            int error);

// The whole content of a file. Throws std::filesystem::filesystem_error naming the file.
std::string readFile(const std::filesystem::path& file);

// Replaces a file as a whole: a temporary file in the same folder, flushed to disk, renamed
// over the old one. Readers see the old content or the new, never a mix.
void writeFileAtomically(const std::filesystem::path& file, const std::string& content);

} // namespace hollisk
