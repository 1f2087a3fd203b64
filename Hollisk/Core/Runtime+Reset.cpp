#include "Base/FileDescriptor.h"
#include "Core/DataRoot.h"
#include "Core/Failure.h"
#include "Core/FailurePhrases.h"
#include "Core/ProgressLines.h"
#include "Core/ResetJournal.h"
#include "Core/Runtime.h"
#include "Core/Say.h"
#include "Core/Uuid.h"

#include <algorithm>
#include <fcntl.h>

namespace hollisk {

namespace {

namespace fs = std::filesystem;

// Whether anything, even a dangling link, has this name. A name whose state cannot be read
// counts as present, so nothing is ever moved over it.
bool present(const fs::path& location) {
    std::error_code error;
    return fs::symlink_status(location, error).type() != fs::file_type::not_found;
}

// Makes the renames in a folder survive a power loss, as the journal that follows them does.
void flushFolder(const fs::path& folder) {
    FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd) ::fsync(fd.get());
}

// One rename, never a copy (the keep folder and the prefix share the data root's disk), with the
// folders above the new place made first. Never over anything already there.
void move(const fs::path& from, const fs::path& to) {
    fs::create_directories(to.parent_path());
    if (present(to))
        throw fs::filesystem_error("Could not move", to, from,
                                   std::make_error_code(std::errc::file_exists));
    fs::rename(from, to);
    flushFolder(from.parent_path());
    flushFolder(to.parent_path());
}

// The first folder between `base` and `item` (exclusive) that is not a real folder: a link
// would lead a move or a removal somewhere else. None when every one that exists is real.
std::optional<fs::path> linkOnTheWay(const fs::path& base, const std::string& item) {
    auto folder = base;
    for (const auto& piece : fs::path(item).parent_path()) {
        folder /= piece;
        std::error_code error;
        const auto type = fs::symlink_status(folder, error).type();
        if (type == fs::file_type::not_found) return std::nullopt;
        if (type != fs::file_type::directory) return folder;
    }
    return std::nullopt;
}

// The names in a folder; none when it does not exist. Any other failure to list it is raised:
// what could not be seen could not be kept.
std::vector<std::string> names(const fs::path& folder) {
    std::vector<std::string> found;
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    if (error == std::errc::no_such_file_or_directory) return found;
    if (error) throw fs::filesystem_error("Could not list the folder", folder, error);
    for (const auto& entry : entries)
        found.push_back(entry.path().filename().string());
    std::ranges::sort(found);
    return found;
}

// Removes the keep folder's own empty folders, deepest first. Anything else stays: a folder
// that is not empty holds something that was never put back.
void removeEmptyFolders(const fs::path& keep) {
    std::error_code error;
    if (fs::symlink_status(keep, error).type() != fs::file_type::directory) return;
    std::vector<fs::path> folders;
    for (fs::recursive_directory_iterator it(keep, error), end; !error && it != end;
         it.increment(error)) {
        std::error_code inner;
        if (it->symlink_status(inner).type() == fs::file_type::directory)
            folders.push_back(it->path());
    }
    std::ranges::sort(folders, [](const fs::path& a, const fs::path& b) {
        return std::distance(a.begin(), a.end()) > std::distance(b.begin(), b.end());
    });
    folders.push_back(keep);
    for (const auto& folder : folders) {
        std::error_code ignored;
        fs::remove(folder, ignored); // fails, and keeps it, unless it is empty
    }
}

bool inTheWay(const fs::filesystem_error& error) {
    return error.code() == std::errc::file_exists || error.code() == std::errc::not_a_directory ||
           error.code() == std::errc::directory_not_empty;
}

// What went wrong, in the words of the one who has to fix it.
std::string reason(const fs::filesystem_error& error) {
    if (error.code() == std::errc::no_space_on_device) return "the disk is full";
    if (inTheWay(error) && !error.path1().empty()) return error.path1().string() + " is in the way";
    return error.code().message();
}

} // namespace

std::vector<std::string> Runtime::keptItems() const {
    const std::string steamFolder(ResetJournal::steamFolder);
    std::vector<std::string> items;
    const auto unchanged =
        std::string(" Nothing was reset. ") + phrases::gameAndSaves + " are where they were.";
    auto keep = [&](const std::string& item, bool foldersOnly) {
        if (const auto link = linkOnTheWay(prefix(), item)) {
            // A user's folder reached through a link lies outside the prefix, and removing the
            // prefix removes only the link; Steam's must be inside to be kept.
            if (!item.starts_with(steamFolder)) return;
            throw Failure(
                "Vantry cannot keep " + (prefix() / item).string() + ": " + link->string() +
                " is a link to another place, which a reset does not follow." + unchanged);
        }
        std::error_code error;
        const auto type = fs::symlink_status(prefix() / item, error).type();
        if (type == fs::file_type::not_found) return;
        // Wine links a user's folders to the Mac's own; a link holds nothing of the prefix's.
        if (foldersOnly && type != fs::file_type::directory) return;
        if (!ResetJournal::keepable(item))
            throw Failure("Vantry cannot keep " + (prefix() / item).string() +
                          ": its name holds characters it cannot record. Rename it, then try "
                          "again." +
                          unchanged);
        items.push_back(item);
    };
    for (const char* name : {"steamapps", "userdata", "config/loginusers.vdf", "config/config.vdf"})
        keep(steamFolder + "/" + name, false);
    // Steam's sentry files, which spare a known computer the e-mailed sign-in code.
    for (const auto& name : names(prefix() / steamFolder))
        if (name.starts_with("ssfn")) keep(steamFolder + "/" + name, false);
    // Where Windows games keep their saves and settings.
    for (const auto& user : names(prefix() / "drive_c/users"))
        for (const char* name : {"Documents", "AppData", "Saved Games"})
            keep("drive_c/users/" + user + "/" + name, true);
    return items;
}

void Runtime::reset(bool hud) const {
    hostCheck();
    requireIdle();
    openDataRoot();
    auto kept = resumeReset(hud);
    if (!kept) {
        if (!present(prefix()))
            throw Failure("There is no Windows environment to reset yet. Set up Steam first.");

        say(std::string(progress::keepingGame) + " and saves…");
        ResetJournal journal{.keep = "reset-kept-" + makeUUID(),
                             .step = ResetJournal::Step::keeping,
                             .items = keptItems()};
        // Written before anything moves: a reset killed from here on is found and undone.
        journal.write(resetJournal());
        const auto keep = root_ / journal.keep;
        fs::path moving = keep;
        ResetJournal moved = journal;
        moved.items.clear();
        try {
            createPrivateFolder(keep); // it holds the sign-in files
            for (const auto& item : journal.items) {
                moving = prefix() / item;
                if (!present(moving)) continue;
                move(moving, keep / item);
                moved.items.push_back(item);
            }
        } catch (const fs::filesystem_error& error) {
            // Nothing is removed yet: what was set aside goes back where it was.
            putBack(moved);
            closeReset(journal);
            throw Failure("Vantry could not set aside " + moving.string() + " (" + reason(error) +
                          "), so nothing was reset. " + phrases::gameAndSaves +
                          " are where they were.");
        }
        journal.step = ResetJournal::Step::rebuilding;
        journal.write(resetJournal());

        rebuildForReset(journal, hud);
        say(std::string(progress::puttingGameBack) + " and saves back…");
        putBack(journal);
        closeReset(journal);
        kept = journal.items;
    }
    openSteam(false, hud, false);
    say(ResetJournal::keptLine(*kept));
}

std::optional<std::vector<std::string>> Runtime::resumeReset(bool hud) const {
    auto journal = ResetJournal::read(resetJournal());
    if (!journal) return std::nullopt;
    if (journal->step == ResetJournal::Step::keeping) {
        // The old prefix is whole but for what was already set aside: that goes back.
        say("Undoing a reset of Windows and Steam that was interrupted…");
        putBack(*journal);
        closeReset(*journal);
        return std::nullopt;
    }
    say("Finishing a reset of Windows and Steam that was interrupted…");
    if (journal->step == ResetJournal::Step::rebuilding) rebuildForReset(*journal, hud);
    say(std::string(progress::puttingGameBack) + " and saves back…");
    putBack(*journal);
    closeReset(*journal);
    return journal->items;
}

void Runtime::rebuildForReset(ResetJournal& journal, bool hud) const {
    say(std::string(progress::reinstallingWindows) + " and Steam…");
    // Every kept item is out of the prefix by now, unless someone put one back by hand after an
    // interrupted attempt: that one goes back into the keep folder before the prefix goes.
    const auto keep = root_ / journal.keep;
    createPrivateFolder(keep);
    for (const auto& item : journal.items)
        if (!present(keep / item) && present(prefix() / item) && !linkOnTheWay(prefix(), item))
            move(prefix() / item, keep / item);
    // What is left of the prefix, whole or half-built by an interrupted attempt, is rebuilt
    // from the start.
    fs::remove(root_ / "runtime-ready");
    fs::remove_all(prefix());
    buildEnvironment();
    installSteamClient(hud);
    // The new prefix is all fresh: what Wine or the installer put where a kept item goes back
    // (a user's empty Documents, Wine's own AppData) is made again by nobody and kept by nobody.
    for (const auto& item : journal.items)
        if (present(keep / item) && !linkOnTheWay(prefix(), item)) fs::remove_all(prefix() / item);
    journal.step = ResetJournal::Step::restoring;
    journal.write(resetJournal());
}

void Runtime::putBack(const ResetJournal& journal) const {
    const auto keep = root_ / journal.keep;
    for (const auto& item : journal.items) {
        const auto from = keep / item, to = prefix() / item;
        std::error_code error;
        const auto type = fs::symlink_status(from, error).type();
        if (type == fs::file_type::not_found) continue; // back already, or never set aside
        std::string problem, remedy = "try again";
        if (type == fs::file_type::none) {
            // An item is in one place or the other: found in its place, it never left.
            std::error_code ignored;
            const auto there = fs::symlink_status(to, ignored).type();
            if (there != fs::file_type::not_found && there != fs::file_type::none) continue;
            problem = error.message();
        } else if (present(to)) {
            problem = to.string() + " is in the way";
            remedy = "move it elsewhere";
        } else {
            try {
                move(from, to);
                continue;
            } catch (const fs::filesystem_error& error) {
                problem = reason(error);
                if (error.code() == std::errc::no_space_on_device) remedy = "free up some space";
                if (inTheWay(error)) remedy = "move it elsewhere";
            }
        }
        throw Failure(
            "Vantry could not put " + item + " back into the new Windows environment: " + problem +
            ". " + phrases::gameAndSaves + " are kept in " + keep.string() + "; " + remedy +
            ", then choose Get started (or the command \"setup\") to finish " + "the reset.");
    }
}

void Runtime::closeReset(const ResetJournal& journal) const {
    // The empty folders first: a journal without its keep folder is closed at once next time.
    removeEmptyFolders(root_ / journal.keep);
    fs::remove(resetJournal());
    flushFolder(root_);
}

} // namespace hollisk
