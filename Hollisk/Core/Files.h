#pragma once

#include "Base/FileDescriptor.h"

#include <filesystem>
#include <limits>
#include <string>
#include <string_view>

namespace hollisk {

// The platform's error for a failed file operation, naming the file.
std::filesystem::filesystem_error fileError(const char* what, const std::filesystem::path& file,
                                            int error);

// A regular file opened for reading. Opening never waits: a FIFO or device planted in the
// file's place is refused (EINVAL) instead of blocking the reader for good. Throws
// std::filesystem::filesystem_error naming the file.
FileDescriptor openRegularFile(const std::filesystem::path& file);

// The whole content of a regular file (see openRegularFile), refused (EFBIG) when it holds more
// than `limit` bytes. Throws std::filesystem::filesystem_error naming the file.
std::string readFile(const std::filesystem::path& file,
                     size_t limit = std::numeric_limits<size_t>::max());

// The last `bytes` bytes of a regular file (see openRegularFile), or all of it if shorter: the
// recent end of a log that keeps growing. Throws std::filesystem::filesystem_error naming the
// file.
std::string readFileTail(const std::filesystem::path& file, size_t bytes);

// Replaces a file as a whole: a temporary file of a unique name in the same folder, flushed to
// disk, renamed over the old one, and removed when any of that fails. Readers see the old
// content or the new, never a mix; of two writers at once, the last rename wins whole. A write
// killed half-way leaves its temporary (".<name>.<UUID>.tmp") behind, for a sweep where no
// other writer can be at work.
void writeFileAtomically(const std::filesystem::path& file, const std::string& content);
// Whether a name is that of a temporary writeFileAtomically made for the file named `file`.
bool isAtomicWriteTemporary(std::string_view name, std::string_view file);

// Creates a folder and its missing parents with the usual permissions, or accepts an existing
// folder as it is; throws the platform's error when it cannot.
void createFolderAndParents(const std::filesystem::path& folder);

// Creates a folder that only this user can enter in a shared place such as /tmp, or accepts an
// existing one that is exactly that: a real folder (not a link) owned by us and closed to
// everyone else; another user could otherwise pre-create it. Never creates a parent. Throws
// Failure when it is not ours.
void claimPrivateFolder(const std::filesystem::path& folder);

} // namespace hollisk
