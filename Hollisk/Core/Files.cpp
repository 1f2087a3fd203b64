/*
 * Reads and replaces files and sets up folders through POSIX calls and std::filesystem, turning
 * failures into exceptions that name the path. Both readers go through openRegularFile and then
 * work on the descriptor it returns, never on the path again. The atomic writer and the check for
 * its leftovers depend on one naming pattern, so they must change together. Of the two folder
 * functions, one accepts whatever folder is there, while the other refuses a folder that is not
 * private to this user.
 */
#include "Core/Files.h"

#include "Base/FullTransfer.h"
#include "Core/Failure.h"
#include "Core/FailurePhrases.h"
#include "Core/Uuid.h"

#include <cerrno>
#include <cstddef>
#include <fcntl.h>
#include <pwd.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace hollisk {

namespace {

// Shared by the code that names temporaries and the code that recognises them.
constexpr char temporaryExtension[] = ".tmp";

} // namespace

std::filesystem::filesystem_error fileError(const char* what, const std::filesystem::path& file,
                                            int error) {
    // The generic category lets callers compare the code with std::errc values, such as
    // no_such_file_or_directory for a missing file.
    return {what, file, std::error_code(error, std::generic_category())};
}

FileDescriptor openRegularFile(const std::filesystem::path& file) {
    // O_NONBLOCK makes opening a FIFO return at once even without a writer, and O_NOCTTY keeps a
    // terminal from becoming the controlling one.
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!fd) throw fileError("Could not read the file", file, errno);
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0) throw fileError("Could not read the file", file, errno);
    // Checked on the open descriptor, so swapping the path afterwards changes nothing. A folder
    // also opens for reading without error and is turned away here.
    if (!S_ISREG(status.st_mode)) throw fileError("Could not read the file", file, EINVAL);
    return fd;
}

std::string readFile(const std::filesystem::path& file, size_t limit) {
    auto fail = [&](int error) { return fileError("Could not read the file", file, error); };
    const FileDescriptor fd = openRegularFile(file);
    std::string content;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t count = readFully(fd.get(), buffer, sizeof buffer);
        if (count < 0) throw fail(errno);
        // The subtraction cannot wrap, because this check keeps the content within the limit on
        // every round. With a limit of 4096, a 5000-byte file fails on the first block, before
        // anything is appended.
        if (static_cast<size_t>(count) > limit - content.size()) throw fail(EFBIG);
        content.append(buffer, static_cast<size_t>(count));
        // A block that is not full means the end of the file. A file of exactly 64 KiB takes a
        // second round that reads 0 bytes.
        if (static_cast<size_t>(count) < sizeof buffer) return content;
    }
}

std::string readFileTail(const std::filesystem::path& file, size_t bytes) {
    const FileDescriptor fd = openRegularFile(file);
    const off_t size = ::lseek(fd.get(), 0, SEEK_END);
    if (size < 0) throw fileError("Could not read the file", file, errno);
    // For the last 4 bytes of a 10-byte file the start is 6; when 100 are asked for, it is 0.
    const off_t start = size > off_t(bytes) ? size - off_t(bytes) : 0;
    if (::lseek(fd.get(), start, SEEK_SET) < 0)
        throw fileError("Could not read the file", file, errno);
    // Sized from the length measured above, so what a writer appends in the meantime is left out.
    std::string content(static_cast<size_t>(size - start), '\0');
    const ssize_t count = readFully(fd.get(), content.data(), content.size());
    if (count < 0) throw fileError("Could not read the file", file, errno);
    content.resize(static_cast<size_t>(count)); // shorter when the file was cut meanwhile
    return content;
}

bool isAtomicWriteTemporary(std::string_view name, std::string_view file) {
    constexpr size_t uuidLength = 36;
    constexpr std::string_view extension = temporaryExtension;
    // The length is compared first, which keeps the substr and the index below in bounds. For
    // "a.json" a temporary has 1 + 6 + 1 + 36 + 4 = 48 characters.
    return name.size() == 1 + file.size() + 1 + uuidLength + extension.size() &&
           name.starts_with('.') && name.substr(1).starts_with(file) &&
           name[1 + file.size()] == '.' && name.ends_with(extension);
}

void writeFileAtomically(const std::filesystem::path& file, const std::string& content) {
    // A temporary of this write's own: two writers of one file (a command and the window) each
    // put a whole content in place, never one cut into by the other.
    const auto temporary = file.parent_path() /
                           ("." + file.filename().string() + "." + makeUUID() + temporaryExtension);
    // O_EXCL refuses a name that already exists, links included. The replaced file's permissions
    // are not carried over: the new one has 0644 less the umask.
    FileDescriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (!fd) throw fileError("Could not write the file", temporary, errno);
    // Takes errno by value, before closing and unlinking can overwrite it.
    auto fail = [&](int error) {
        fd.reset();
        ::unlink(temporary.c_str());
        return fileError("Could not write the file", file, error);
    };
    if (!writeFully(fd.get(), content.data(), content.size())) throw fail(errno);
    // Must come before the rename, or a power loss could leave the final name on content that
    // never reached the disk.
    if (::fsync(fd.get()) != 0) throw fail(errno);
    fd.reset();
    if (::rename(temporary.c_str(), file.c_str()) != 0) throw fail(errno);
    // The rename itself must survive a power loss too.
    FileDescriptor folder(::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // The new content is already in place here, so a failed flush of the folder is not reported.
    if (folder) ::fsync(folder.get());
}

void createFolderAndParents(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        throw std::filesystem::filesystem_error("Could not create the folder", folder, error);
    // Follows links, so a link to a folder is accepted, unlike in claimPrivateFolder.
    if (!std::filesystem::is_directory(folder, error))
        throw fileError("Could not create the folder", folder, EEXIST);
}

void claimPrivateFolder(const std::filesystem::path& folder) {
    // Creating first and inspecting only on EEXIST leaves no gap between a check and the creation.
    if (::mkdir(folder.c_str(), 0700) == 0) return;
    if (errno != EEXIST) throw fileError("Could not create the folder", folder, errno);
    struct stat status {};
    // lstat judges a link itself, so a link fails the folder test below even when it points to a
    // private folder.
    if (::lstat(folder.c_str(), &status) != 0)
        throw fileError("Could not read the folder", folder, errno);
    if (status.st_uid != ::geteuid()) {
        // In a shared folder such as /tmp only its owner (or an administrator) can remove it.
        const passwd* owner = ::getpwuid(status.st_uid);
        const std::string who = owner ? owner->pw_name : "user " + std::to_string(status.st_uid);
        throw Failure("The folder " + folder.string() + " that Vantry keeps " +
                      phrases::wineTemporaryFolder + " belongs to " + who + ". Ask " + who +
                      " or an administrator to remove it, then try again.");
    }
    // The mask covers the group and other bits: 0700 leaves 0 and passes, 0755 leaves 055 and is
    // refused.
    if (!S_ISDIR(status.st_mode) || (status.st_mode & 077) != 0)
        throw Failure("The folder " + folder.string() + " that Vantry keeps " +
                      phrases::wineTemporaryFolder +
                      " is not a private folder. "
                      "Remove it, then try again.");
}

} // namespace hollisk
