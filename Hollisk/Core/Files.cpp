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

} // namespace hollisk
