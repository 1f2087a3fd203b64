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

FileDescriptor flush(const std::filesystem::path& item, int flags) {
    FileDescriptor fd(::open(item.c_str(), O_RDONLY | O_CLOEXEC | flags));
    if (!fd || ::fsync(fd.get()) != 0) throw flushError(item);
    return fd;
}

} // namespace

void flushTree(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    // fsync hands each file and folder to the drive, which may keep it in its cache for a while;
    // one F_FULLFSYNC at the end makes the drive write that cache out, for all of them at once.
    // It is asked of a regular file, the descriptor it is documented for; the drive's whole cache
    // goes out, the folders' entries too.
    flush(folder, O_DIRECTORY);
    FileDescriptor file;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_symlink()) continue; // a link's text lives in its folder's entry
        if (entry.is_directory())
            flush(entry.path(), O_DIRECTORY);
        else if (entry.is_regular_file())
            file = flush(entry.path(), 0);
    }
    flush(folder.parent_path(), O_DIRECTORY);
    // A file system without a full flush (some network and external volumes) refuses it; there
    // the fsyncs above are the most it offers. A tree without a regular file (never an engine)
    // gets only those.
    if (file && ::fcntl(file.get(), F_FULLFSYNC) != 0 && ::fsync(file.get()) != 0)
        throw flushError(folder);
}

} // namespace hollisk
