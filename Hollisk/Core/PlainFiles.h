#pragma once

#include "Base/FileDescriptor.h"

#include <cstddef>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace hollisk {

// What an item that is no regular file is, for a note: "a link", "a folder", "a named pipe"...
std::string kindOf(mode_t mode);

// Opens a regular file inside `folder` for reading, never through a link (O_NOFOLLOW) and
// never waiting on a pipe; the opened descriptor itself must be a regular file of one name, so
// nothing swapped in after a look at the name gets read. Returns the descriptor, or why not
// (nothing when there is no such file).
FileDescriptor openPlainFile(int folder, const std::string& name, std::string& why);

// Opens a real folder inside `folder`, never through a link; none when it cannot.
FileDescriptor openPlainFolder(int folder, const std::string& name);

// The names in an open folder but "." and "..", sorted; none when it cannot be listed.
std::vector<std::string> namesIn(int folder);

// The last `bytes` bytes of an open file, or why they could not be read.
std::optional<std::string> readTail(int fd, size_t bytes, std::string& why);

} // namespace hollisk
