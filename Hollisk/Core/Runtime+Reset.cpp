#include "Base/FileDescriptor.h"
#include "Core/DataRoot.h"
#include "Core/Failure.h"
#include "Core/FailurePhrases.h"
#include "Core/Files.h"
#include "Core/LibraryFolders.h"
#include "Core/ProgressLines.h"
#include "Core/ResetJournal.h"
#include "Core/Runtime.h"
#include "Core/Say.h"
#include "Core/Uuid.h"

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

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

// What a reset says when it refuses before anything moved.
std::string unchanged() {
    return std::string(" Nothing was reset. ") + phrases::gameAndSaves + " are where they were.";
}

// Whether `item` is `outer` or lies inside it.
bool within(std::string_view item, std::string_view outer) {
    return item.starts_with(outer) && (item.size() == outer.size() || item[outer.size()] == '/');
}
bool withinAny(std::string_view item, const std::vector<std::string>& outers) {
    return std::ranges::any_of(outers, [&](const auto& outer) { return within(item, outer); });
}

// The end of a reset that cannot go on: where everything waits, and what to do.
Failure stillKept(const std::string& what, const fs::path& keep, const std::string& remedy) {
    return Failure(what + " " + phrases::gameAndSaves + " are kept in " + keep.string() +
                   "; leave that folder where it is" + remedy +
                   ", then choose Get started (or the command \"setup\") to finish the reset.");
}

Failure missing(const std::string& item, const fs::path& keep, const fs::path& prefix) {
    return Failure("Vantry cannot find " + item + ", which the reset of Windows and Steam set " +
                   "aside: it is neither in " + keep.string() + " nor in " + prefix.string() +
                   ". " + phrases::gameAndSaves + " are kept only in that folder: if you moved " +
                   "it, put it back at " + keep.string() +
                   ", then choose Get started (or the command \"setup\") to finish the reset.");
}

} // namespace

std::optional<std::string> Runtime::insidePrefix(const fs::path& location) const {
    const auto base = fs::weakly_canonical(prefix());
    const auto resolved = fs::weakly_canonical(location);
    const auto relative = resolved.lexically_relative(base);
    if (relative.empty() || *relative.begin() == "..") return std::nullopt;
    return relative == "." ? std::string() : relative.string();
}

std::vector<std::string> Runtime::gatherKept(ResetJournal& journal) const {
    const std::string steamFolder(ResetJournal::steamFolder);
    const auto keep = root_ / journal.keep;
    std::vector<std::string> added;
    auto named = [&](std::string_view item) {
        return withinAny(item, journal.items) || withinAny(item, journal.linked);
    };
    auto keepItem = [&](const std::string& item, bool foldersOnly) {
        if (named(item)) return;
        if (const auto link = linkOnTheWay(prefix(), item)) {
            // A user's folder reached through a link lies outside the prefix, and removing the
            // prefix removes only the link; Steam's must be inside to be kept.
            if (!item.starts_with(steamFolder)) return;
            throw Failure(
                "Vantry cannot keep " + (prefix() / item).string() + ": " + link->string() +
                " is a link to another place, which a reset does not follow." + unchanged());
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
                          unchanged());
        journal.items.push_back(item);
        added.push_back(item);
    };
    for (const char* name : {"steamapps", "userdata", "config/loginusers.vdf", "config/config.vdf"})
        keepItem(steamFolder + "/" + name, false);
    // Steam's sentry files, which spare a known computer the e-mailed sign-in code.
    for (const auto& name : names(prefix() / steamFolder))
        if (name.starts_with("ssfn")) keepItem(steamFolder + "/" + name, false);
    // Where Windows games keep their saves and settings.
    for (const auto& user : names(prefix() / "drive_c/users"))
        for (const char* name : {"Documents", "AppData", "Saved Games"})
            keepItem("drive_c/users/" + user + "/" + name, true);

    // Where a kept item or folder is now: still in the prefix, or set aside already.
    auto whereNow = [&](const std::string& item) {
        return present(prefix() / item) ? prefix() / item : keep / item;
    };
    // A folder on C: beside the kept items that holds games or what they link to: kept too.
    auto keepLinked = [&](std::string item, const std::string& why) {
        if (named(item) || !present(prefix() / item)) return false;
        if (!ResetJournal::linkable(item))
            throw Failure("Vantry cannot keep " + (prefix() / item).string() + ", which " + why +
                          ": a reset keeps a folder of Windows only when it lies on C: outside "
                          "Steam's folder and outside the Windows users' own folders." +
                          unchanged());
        journal.linked.push_back(item);
        added.push_back(std::move(item));
        return true;
    };

    // The Steam libraries its list names, on C: or on a drive that Wine maps into the prefix.
    const auto list = whereNow(steamFolder + "/steamapps") / "libraryfolders.vdf";
    if (present(list)) {
        std::vector<std::string> paths;
        try {
            paths = libraryFolderPaths(readFile(list, 1024 * 1024));
        } catch (const std::exception& problem) {
            throw Failure("Vantry cannot read the list of Steam libraries in " + list.string() +
                          " (" + problem.what() + "), so it cannot tell which games to keep." +
                          unchanged());
        }
        for (const auto& windows : paths) {
            if (windows.size() < 2 || windows[1] != ':') continue; // a network share
            const char drive = char(std::tolower(static_cast<unsigned char>(windows[0])));
            const auto mapped = prefix() / "dosdevices" / (std::string(1, drive) + ":");
            if (drive != 'c' && !present(mapped)) continue; // a drive Wine does not map
            auto rest = windows.substr(2);
            std::ranges::replace(rest, '\\', '/');
            const auto location =
                (drive == 'c' ? prefix() / "drive_c" : mapped) / fs::path(rest).relative_path();
            auto item = insidePrefix(location);
            if (!item) continue; // on the Mac's own disk, outside the prefix
            // Steam's own folder is a library too, whose games are in the kept "steamapps"; a
            // library around it keeps only its own.
            if (within(steamFolder, *item)) *item += "/steamapps";
            keepLinked(*item, "Steam lists as the library " + windows);
        }
    }

    // What links inside the kept items lead to, when it lies in the prefix: removing the prefix
    // would leave them pointing at nothing.
    std::vector<std::string> walk = journal.all();
    while (!walk.empty()) {
        const auto item = walk.back();
        walk.pop_back();
        const auto now = whereNow(item);
        std::vector<fs::path> links;
        if (fs::is_symlink(fs::symlink_status(now))) links.push_back(now);
        std::error_code error;
        if (fs::is_directory(fs::symlink_status(now))) {
            fs::recursive_directory_iterator entries(now, error), end;
            for (; !error && entries != end; entries.increment(error))
                if (entries->is_symlink()) links.push_back(entries->path());
            if (error) throw fs::filesystem_error("Could not list the folder", now, error);
        }
        for (const auto& link : links) {
            // Seen from where the link lies in the prefix, wherever it waits now.
            const auto seen =
                link == now ? prefix() / item : prefix() / item / link.lexically_relative(now);
            auto target = fs::read_symlink(link);
            if (target.is_relative()) target = seen.parent_path() / target;
            const auto inside = insidePrefix(target.lexically_normal());
            if (!inside) continue;
            if (keepLinked(*inside, seen.string() + " links to")) walk.push_back(*inside);
        }
    }
    return added;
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
                             .items = {},
                             .linked = {}};
        try {
            gatherKept(journal);
        } catch (const fs::filesystem_error& error) {
            throw Failure("Vantry could not look through " + error.path1().string() + " (" +
                          reason(error) + ")." + unchanged());
        }
        // Written before anything moves: a reset killed from here on is found and undone.
        journal.write(resetJournal());
        const auto keep = root_ / journal.keep;
        fs::path moving = keep;
        ResetJournal moved = journal;
        moved.items.clear();
        moved.linked.clear();
        try {
            createPrivateFolder(keep); // it holds the sign-in files
            for (auto* list : {&journal.items, &journal.linked}) {
                for (const auto& item : *list) {
                    moving = prefix() / item;
                    if (!present(moving)) continue;
                    move(moving, keep / item);
                    (list == &journal.items ? moved.items : moved.linked).push_back(item);
                }
            }
        } catch (const fs::filesystem_error& error) {
            // Nothing is removed yet: what was set aside goes back where it was.
            putBack(moved);
            closeReset(journal);
            throw Failure("Vantry could not set aside " + moving.string() + " (" + reason(error) +
                          "), so nothing was reset. " + phrases::gameAndSaves +
                          " are where they were.");
        }
        // The journal names what was set aside, and nothing that was not there to set aside.
        moved.step = ResetJournal::Step::rebuilding;
        moved.write(resetJournal());
        kept = finishReset(moved, hud);
    }
    openSteam(steamStart(SteamStart::Open::library, hud));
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
    return finishReset(*journal, hud);
}

std::vector<std::string> Runtime::finishReset(ResetJournal& journal, bool hud) const {
    const auto keep = root_ / journal.keep;
    try {
        if (journal.step == ResetJournal::Step::rebuilding) rebuildForReset(journal, hud);
        say(std::string(progress::puttingGameBack) + " and saves back…");
        const auto back = putBack(journal);
        closeReset(journal);
        return back;
    } catch (const Failure& failure) {
        // Those of the reset itself already say where everything is.
        if (failure.description().find(phrases::gameAndSaves) != std::string::npos) throw;
        const auto& text = failure.description();
        const auto lineEnd = text.find('\n');
        auto stopped = stillKept("Vantry could not finish resetting Windows and Steam (" +
                                     text.substr(0, lineEnd) + ").",
                                 keep, "");
        if (lineEnd == std::string::npos) throw stopped;
        throw Failure(stopped.description() + text.substr(lineEnd));
    } catch (const fs::filesystem_error& error) {
        throw stillKept(
            "Vantry could not finish resetting Windows and Steam (" + reason(error) + ").", keep,
            error.code() == std::errc::no_space_on_device ? " and free up some space" : "");
    } catch (const std::exception& error) {
        throw stillKept("Vantry could not finish resetting Windows and Steam (" +
                            std::string(error.what()) + ").",
                        keep, "");
    }
}

void Runtime::rebuildForReset(ResetJournal& journal, bool hud) const {
    say(std::string(progress::reinstallingWindows) + " and Steam…");
    // Every kept item is out of the prefix by now, unless someone put one back by hand after an
    // interrupted attempt: that one goes back into the keep folder before the prefix goes.
    const auto keep = root_ / journal.keep;
    createPrivateFolder(keep);
    for (const auto& item : journal.all())
        if (!present(keep / item) && present(prefix() / item) && !linkOnTheWay(prefix(), item))
            move(prefix() / item, keep / item);
    // Whatever the journal says, nothing of the kept kinds goes with the prefix: what it does
    // not name (an older journal, a hand edit) is named now, then set aside as well.
    if (const auto more = gatherKept(journal); !more.empty()) {
        journal.write(resetJournal());
        for (const auto& item : more)
            move(prefix() / item, keep / item);
    }
    for (const auto& item : journal.all())
        if (!present(keep / item)) throw missing(item, keep, prefix());
    // What is left of the prefix, whole or half-built by an interrupted attempt, goes aside in
    // one rename and is removed from there: a part that cannot be removed (a read-only folder,
    // files of another user) stays behind for a later sweep and blocks nothing.
    fs::remove(root_ / "runtime-ready");
    if (present(prefix())) {
        const auto aside = root_ / ("prefix-removed-" + makeUUID());
        fs::rename(prefix(), aside);
        flushFolder(root_);
        std::error_code ignored;
        fs::remove_all(aside, ignored);
    }
    buildEnvironment();
    installSteamClient(hud);
    // The new prefix is all fresh: what Wine or the installer put where a kept item goes back
    // (a user's empty Documents, Wine's own AppData) is made again by nobody and kept by nobody.
    for (const auto& item : journal.all())
        if (!linkOnTheWay(prefix(), item)) fs::remove_all(prefix() / item);
    journal.step = ResetJournal::Step::restoring;
    journal.write(resetJournal());
}

std::vector<std::string> Runtime::putBack(const ResetJournal& journal) const {
    const auto keep = root_ / journal.keep;
    std::vector<std::string> back;
    for (const auto& item : journal.all()) {
        const auto from = keep / item, to = prefix() / item;
        std::error_code error;
        const auto type = fs::symlink_status(from, error).type();
        if (type == fs::file_type::not_found) {
            // Back already, or never set aside; in neither place, it is lost to us.
            if (!present(to)) throw missing(item, keep, prefix());
            back.push_back(item);
            continue;
        }
        std::string problem, remedy;
        if (type == fs::file_type::none) {
            // An item is in one place or the other: found in its place, it never left.
            std::error_code ignored;
            const auto there = fs::symlink_status(to, ignored).type();
            if (there != fs::file_type::not_found && there != fs::file_type::none) {
                back.push_back(item);
                continue;
            }
            problem = error.message();
        } else if (present(to)) {
            problem = to.string() + " is in the way";
            remedy = " and move " + to.string() + " elsewhere";
        } else {
            try {
                move(from, to);
                back.push_back(item);
                continue;
            } catch (const fs::filesystem_error& error) {
                problem = reason(error);
                if (error.code() == std::errc::no_space_on_device)
                    remedy = " and free up some space";
                if (inTheWay(error)) remedy = " and move " + error.path1().string() + " elsewhere";
            }
        }
        throw stillKept("Vantry could not put " + item +
                            " back into the new Windows environment: " + problem + ".",
                        keep, remedy);
    }
    return back;
}

void Runtime::closeReset(const ResetJournal& journal) const {
    // The empty folders first: a journal without its keep folder is closed at once next time.
    removeEmptyFolders(root_ / journal.keep);
    fs::remove(resetJournal());
    flushFolder(root_);
}

} // namespace hollisk
