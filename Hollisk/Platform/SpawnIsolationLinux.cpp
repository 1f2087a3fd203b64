/*
 * Closes descriptors from 3 up by a file action, so no spawn flag is needed.
 */
#include "Platform/SpawnIsolation.h"

namespace hollisk {

short closeInheritedDescriptors(posix_spawn_file_actions_t& actions) {
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    return 0;
}

} // namespace hollisk
