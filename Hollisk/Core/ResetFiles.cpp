/*
 * Moves files by rename, flushes the folders involved, and answers questions about paths before
 * such a move. Names are examined with symlink_status, so a link is seen as itself and not as its
 * target. The functions share no state. renameInto does its own test for an occupied name, but
 * links on the way are left to a separate call of linkOnTheWay.
 */
#include "Core/ResetFiles.h"

#include "Base/FileDescriptor.h"
#include "Core/FailurePhrases.h"

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

namespace hollisk::resetting {

namespace fs = std::filesystem;

bool present(const fs::path& location) {
    std::error_code error;
    return fs::symlink_status(location, error).type() != fs::file_type::not_found;
}

void flushFolder(const fs::path& folder) {
    FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd) ::fsync(fd.get());
}

void renameInto(const fs::path& from, const fs::path& to) {
    fs::create_directories(to.parent_path());
    // On POSIX a rename silently replaces an existing file, so the name is tested first.
    if (present(to))
        throw fs::filesystem_error("Could not move", to, from,
                                   std::make_error_code(std::errc::file_exists));
    fs::rename(from, to);
    // The rename changed two folders, and each needs its own flush.
    flushFolder(from.parent_path());
    flushFolder(to.parent_path());
}

std::optional<fs::path> linkOnTheWay(const fs::path& base, const std::string& item) {
    auto folder = base;
    for (const auto& piece : fs::path(item).parent_path()) {
        folder /= piece;
        std::error_code error;
        const auto type = fs::symlink_status(folder, error).type();
        // Nothing can lie below a missing folder, so the walk ends here.
        if (type == fs::file_type::not_found) return std::nullopt;
        if (type != fs::file_type::directory) return folder;
    }
    return std::nullopt;
}

std::vector<std::string> entriesOf(const fs::path& folder) {
    std::vector<std::string> found;
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    if (error == std::errc::no_such_file_or_directory) return found;
    if (error) throw fs::filesystem_error("Could not list the folder", folder, error);
    for (const auto& entry : entries)
        found.push_back(entry.path().filename().string());
    // A directory iterator gives names in no particular order.
    std::ranges::sort(found);
    return found;
}

bool within(std::string_view item, std::string_view outer) {
    // The character after the shared start decides: "drive_c/users2" is not within
    // "drive_c/users".
    return item.starts_with(outer) && (item.size() == outer.size() || item[outer.size()] == '/');
}

bool withinAny(std::string_view item, const std::vector<std::string>& outers) {
    return std::ranges::any_of(outers, [&](const auto& outer) { return within(item, outer); });
}

std::string nothingWasReset() {
    return std::string(" Nothing was reset. ") + phrases::gameAndSaves + " are where they were.";
}

} // namespace hollisk::resetting
