#pragma once

#include <optional>
#include <string>
#include <vector>

namespace hollisk {

// The identifiers of the system's processes, at most `limit` of them.
std::vector<int> listProcesses(size_t limit);

// A process's executable with symbolic links resolved, read into at most 4096 bytes; none when
// it cannot be read (gone, another user's, a kernel thread).
std::optional<std::string> processExecutable(int pid);

} // namespace hollisk
