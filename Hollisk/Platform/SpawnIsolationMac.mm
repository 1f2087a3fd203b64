#include "Platform/SpawnIsolation.h"

namespace hollisk {

short closeInheritedDescriptors(posix_spawn_file_actions_t&) {
    // Every descriptor not named by a file action is closed in the child.
    return POSIX_SPAWN_CLOEXEC_DEFAULT;
}

} // namespace hollisk
