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

// The name a process goes by (Wine names its processes after the Windows program, such as
// "steam.exe"); none when it cannot be read.
std::optional<std::string> processName(int pid);

} // namespace hollisk
