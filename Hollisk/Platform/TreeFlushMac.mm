#include "Base/FileDescriptor.h"
#include "Platform/TreeFlush.h"

#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace hollisk {

namespace {

std::filesystem::filesystem_error flushError(const std::filesystem::path& item) {
    return {"Could not flush to disk", item, std::error_code(errno, std::generic_category())};
}

void flush(const std::filesystem::path& item, int flags) {
    FileDescriptor fd(::open(item.c_str(), O_RDONLY | O_CLOEXEC | flags));
    if (!fd || ::fsync(fd.get()) != 0) throw flushError(item);
}

} // namespace

void flushTree(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    // fsync hands each file and folder to the drive, which may keep it in its cache for a while;
    // one F_FULLFSYNC at the end makes the drive write that cache out, for all of them at once.
    flush(folder, O_DIRECTORY);
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_symlink()) continue; // a link's text lives in its folder's entry
        if (entry.is_directory())
            flush(entry.path(), O_DIRECTORY);
        else if (entry.is_regular_file())
            flush(entry.path(), 0);
    }
    const auto parent = folder.parent_path();
    FileDescriptor fd(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd) throw flushError(parent);
    // A file system without a full flush (some network and external volumes) refuses it; there
    // the plain fsync of the parent is the most it offers.
    if (::fcntl(fd.get(), F_FULLFSYNC) != 0 && ::fsync(fd.get()) != 0) throw flushError(parent);
}

} // namespace hollisk
