#pragma once

#include "Base/RetryOnInterrupt.h"

#include <cerrno>
#include <cstddef>
#include <sys/types.h>
#include <unistd.h>

namespace hollisk {

// Reads until `size` bytes are in or the end of the file: a short read of a pipe or of /proc
// is not the end. Returns the bytes read, fewer than `size` only at the end, or -1 with errno
// (bytes read before the error are dropped). Plain system calls only: safe between fork and
// exec.
inline ssize_t readFully(int fd, void* buffer, size_t size) {
    auto* bytes = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < size) {
        const ssize_t count =
            retryOnInterrupt([&] { return ::read(fd, bytes + done, size - done); });
        if (count < 0) return -1;
        if (count == 0) break;
        done += static_cast<size_t>(count);
    }
    return static_cast<ssize_t>(done);
}

// Writes all `size` bytes, however many calls that takes. Returns false with errno when a
// write fails, EIO when one writes nothing (it would never finish). Plain system calls only.
inline bool writeFully(int fd, const void* buffer, size_t size) {
    const auto* bytes = static_cast<const char*>(buffer);
    for (size_t done = 0; done < size;) {
        const ssize_t count =
            retryOnInterrupt([&] { return ::write(fd, bytes + done, size - done); });
        if (count <= 0) {
            if (count == 0) errno = EIO;
            return false;
        }
        done += static_cast<size_t>(count);
    }
    return true;
}

} // namespace hollisk
