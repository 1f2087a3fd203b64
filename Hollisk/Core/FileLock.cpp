#include "Core/FileLock.h"

#include "Core/Failure.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>

namespace hollisk {

FileLock::FileLock(const std::filesystem::path& file, bool exclusive,
                   const std::string& openFailure, const std::string& heldFailure)
    : fd_(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    if (!fd_) throw Failure(openFailure);
    if (::flock(fd_.get(), (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0) return;
    // Only "held by someone else" is worth waiting for; anything else (a file system without
    // locks, for one) would never go away by itself.
    if (errno == EWOULDBLOCK) throw Failure(heldFailure);
    throw Failure("Could not lock " + file.string() + ": " + std::strerror(errno) + ".");
}

FileLock::~FileLock() {
    ::flock(fd_.get(), LOCK_UN);
}

} // namespace hollisk
