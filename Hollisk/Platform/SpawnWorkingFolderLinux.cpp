/*
 * Queues the folder change as a file action, which the child performs before exec.
 */
#include "Platform/SpawnWorkingFolder.h"

namespace hollisk {

void addWorkingFolder(posix_spawn_file_actions_t& actions, const char* folder) {
    posix_spawn_file_actions_addchdir_np(&actions, folder);
}

} // namespace hollisk
