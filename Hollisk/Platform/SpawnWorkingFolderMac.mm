#include "Platform/SpawnWorkingFolder.h"

namespace hollisk {

void addWorkingFolder(posix_spawn_file_actions_t& actions, const char* folder) {
    posix_spawn_file_actions_addchdir(&actions, folder);
}

} // namespace hollisk
