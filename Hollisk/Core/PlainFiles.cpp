/*
 * Opens files and folders by name relative to a folder that is already open, lists such a folder,
 * and reads the end of an open file. openPlainFile() judges the descriptor it has opened and uses
 * kindOf() to word a refusal; the other functions work independently on descriptors the caller
 * supplies.
 */
#include "Core/PlainFiles.h"

#include "Base/FullTransfer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hollisk {

std::string kindOf(mode_t mode) {
    if (S_ISLNK(mode)) return "a link";
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

FileDescriptor openPlainFile(int folder, const std::string& name, std::string& why) {
    FileDescriptor fd(
        ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat status {};
    if (!fd && errno == ENOENT) {
        // An empty reason tells the caller that the file is absent, not refused.
        why.clear();
    } else if (!fd) {
        // A link refuses as ELOOP (Linux, macOS) or EMLINK (FreeBSD).
        const bool link = ::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
                          S_ISLNK(status.st_mode);
        why = link ? "a link" : std::strerror(errno);
    } else if (::fstat(fd.get(), &status) != 0) {
        // The error is put into words before the descriptor is reset, since closing can change
        // errno.
        why = std::strerror(errno);
        fd.reset();
    } else if (!S_ISREG(status.st_mode)) {
        why = kindOf(status.st_mode);
        fd.reset();
    } else if (status.st_nlink != 1) {
        // Logs are made afresh, with one name: another name is another file's, a key's say.
        why = "a file with another name elsewhere (a hard link)";
        fd.reset();
    }
    return fd;
}

FileDescriptor openPlainFolder(int folder, const std::string& name) {
    return FileDescriptor(
        ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

std::optional<std::string> readTail(int fd, size_t bytes, std::string& why) {
    const off_t size = ::lseek(fd, 0, SEEK_END);
    // For the last 300 bytes of a 1000-byte file, reading starts at 700; a 100-byte file is read
    // whole from 0. The descriptor's position is moved.
    const off_t start = size > off_t(bytes) ? size - off_t(bytes) : 0;
    if (size < 0 || ::lseek(fd, start, SEEK_SET) < 0) {
        why = std::strerror(errno);
        return std::nullopt;
    }
    std::string content(static_cast<size_t>(size - start), '\0');
    const ssize_t count = readFully(fd, content.data(), content.size());
    if (count < 0) {
        why = std::strerror(errno);
        return std::nullopt;
    }
    content.resize(static_cast<size_t>(count)); // shorter when the file was cut meanwhile
    return content;
}

std::vector<std::string> namesIn(int folder) {
    std::vector<std::string> names;
    const int copy = ::dup(folder); // the listing closes its own descriptor
    DIR* entries = copy < 0 ? nullptr : ::fdopendir(copy);
    if (!entries) {
        // fdopendir() takes over the copy only when it succeeds, so after a failure it has to be
        // closed here.
        if (copy >= 0) ::close(copy);
        return names;
    }
    while (const dirent* entry = ::readdir(entries))
        if (std::string name = entry->d_name; name != "." && name != "..")
            names.push_back(std::move(name));
    ::closedir(entries);
    // readdir() promises no order; sorting makes the result repeatable.
    std::ranges::sort(names);
    return names;
}

} // namespace hollisk
