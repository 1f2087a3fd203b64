#pragma once

#include <spawn.h>

namespace hollisk {

// Makes a spawned child start in `folder`, instead of a shell's `cd` before it. POSIX calls this
// posix_spawn_file_actions_addchdir: macOS 26 has that name (and deprecates its older _np one),
// glibc only the _np one.
void addWorkingFolder(posix_spawn_file_actions_t& actions, const char* folder);

} // namespace hollisk
