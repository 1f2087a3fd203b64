#pragma once

#include <spawn.h>

namespace hollisk {

// Makes a spawned child start with no descriptor beyond standard input, output and error,
// including those our own parent left open for us: a process that outlives us (Steam) must
// not keep any of them, such as a pipe the window reads our output from. Returns the spawn
// flags to add.
short closeInheritedDescriptors(posix_spawn_file_actions_t& actions);

} // namespace hollisk
