#include "Files.h"

#include "FileDescriptor.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace hollisk {

std::filesystem::filesystem_error fileError(const char* what, const std::filesystem::path& file,
                                            int error) {
    return {what, file, std::error_code(error, std::generic_category())};
}

std::string readFile(const std::filesystem::path& file) {
    auto fail = [&](int error) { return fileError("Could not read the file", file, error); };
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) throw fail(errno);
    std::string content;
    char buffer[64 * 1024];
    for (;;) {
        ssize_t count = ::read(fd.get(), buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR) continue;
            throw fail(errno);
        }
        if (count == 0) return content;
        content.append(buffer, static_cast<size_t>(count));
    }
}

void writeFileAtomically(const std::filesystem::path& file, const std::string& content) {
    // One fixed temporary name per file: a write cut short by a crash leaves at most one
    // stray file, which the next write of the same file takes over.
    const auto temporary = file.parent_path() / ("." + file.filename().string() + ".tmp");
    FileDescriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!fd) throw fileError("Could not write the file", temporary, errno);
    auto fail = [&](int error) {
        fd.reset();
        ::unlink(temporary.c_str());
        return fileError("Could not write the file", file, error);
    };
    for (size_t done = 0; done < content.size();) {
        const ssize_t count = ::write(fd.get(), content.data() + done, content.size() - done);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) throw fail(errno);
        done += static_cast<size_t>(count);
    }
    if (::fsync(fd.get()) != 0) throw fail(errno);
    fd.reset();
    if (::rename(temporary.c_str(), file.c_str()) != 0) throw fail(errno);
    // The rename itself must survive a power loss too.
    FileDescriptor folder(::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder) ::fsync(folder.get());
}

} // namespace hollisk
