#include "Base/FileDescriptor.h"
#include "Platform/TreeFlush.h"

#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace hollisk {

void flushTree(const std::filesystem::path& folder) {
    // One syncfs writes out everything dirty on the tree's file system, the parent's entry
    // included, and waits for the disk once; an fsync per file waits once per file.
    FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd || ::syncfs(fd.get()) != 0)
        throw std::filesystem::filesystem_error("Could not flush to disk", folder,
                                                std::error_code(errno, std::generic_category()));
}

} // namespace hollisk
