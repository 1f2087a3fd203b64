#include "Core/Failure.h"
#include "Core/Files.h"
#include "Core/LibraryFolders.h"
#include "Core/ResetFiles.h"
#include "Core/ResetJournal.h"
#include "Core/Runtime.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace hollisk {

namespace {

namespace fs = std::filesystem;
using resetting::present;

// The path inside the prefix ("" for the prefix itself) where a location leads, links
// followed; none for a place outside it.
std::optional<std::string> insidePrefix(const fs::path& prefix, const fs::path& location) {
    const auto base = fs::weakly_canonical(prefix);
    const auto resolved = fs::weakly_canonical(location);
    const auto relative = resolved.lexically_relative(base);
    if (relative.empty() || *relative.begin() == "..") return std::nullopt;
    return relative == "." ? std::string() : relative.string();
}

// What a reset names in its journal as it looks through the prefix, and what it added.
class Gathering {
  public:
    Gathering(fs::path prefix, fs::path keep, ResetJournal& journal)
        : prefix_(std::move(prefix)), keep_(std::move(keep)), journal_(journal) {}

    // Steam's games, account settings and sign-in files, and the Windows users' saves.
    void keepSteamAndSaves() {
        for (const char* name :
             {"steamapps", "userdata", "config/loginusers.vdf", "config/config.vdf"})
            keepItem(steamFolder_ + "/" + name, false);
        // Steam's sentry files, which spare a known computer the e-mailed sign-in code.
        for (const auto& name : resetting::entriesOf(prefix_ / steamFolder_))
            if (name.starts_with("ssfn")) keepItem(steamFolder_ + "/" + name, false);
        // Where Windows games keep their saves and settings. A user's folder that is a link is
        // kept as the link, and what it leads to in the prefix as a linked folder, before the
        // libraries that may lie in it: Wine's fresh folder in its place would hold none of them.
        for (const auto& user : resetting::entriesOf(prefix_ / "drive_c/users")) {
            const auto folder = "drive_c/users/" + user;
            if (fs::is_symlink(fs::symlink_status(prefix_ / folder))) {
                keepItem(folder, false);
                if (const auto target = insidePrefix(prefix_, prefix_ / folder))
                    keepLinked(*target, (prefix_ / folder).string() + " links to");
                continue;
            }
            for (const char* name : {"Documents", "AppData", "Saved Games"})
                keepItem(folder + "/" + name, true);
        }
    }

    // The Steam libraries its list names, on C: or on a drive that Wine maps into the prefix.
    void keepLibraries() {
        const auto list = whereNow(steamFolder_ + "/steamapps") / "libraryfolders.vdf";
        if (!present(list)) return;
        std::vector<std::string> paths;
        try {
            paths = libraryFolderPaths(readFile(list, 1024 * 1024));
        } catch (const std::exception& problem) {
            throw Failure("Vantry cannot read the list of Steam libraries in " + list.string() +
                          " (" + problem.what() + "), so it cannot tell which games to keep." +
                          resetting::nothingWasReset());
        }
        for (const auto& windows : paths) {
            auto item = libraryInPrefix(windows);
            if (!item) continue;
            // Steam's own folder is a library too, whose games are in the kept "steamapps"; a
            // library around it keeps only its own.
            if (resetting::within(steamFolder_, *item)) *item += "/steamapps";
            keepLinked(*item, "Steam lists as the library " + windows);
        }
    }

    // What links inside the kept items lead to, when it lies in the prefix: removing the prefix
    // would leave them pointing at nothing.
    void keepLinkTargets() {
        std::vector<std::string> walk = journal_.all();
        while (!walk.empty()) {
            const auto item = walk.back();
            walk.pop_back();
            const auto now = whereNow(item);
            for (const auto& link : linksIn(now)) {
                // Seen from where the link lies in the prefix, wherever it waits now.
                const auto seen =
                    link == now ? prefix_ / item : prefix_ / item / link.lexically_relative(now);
                auto target = fs::read_symlink(link);
                if (target.is_relative()) target = seen.parent_path() / target;
                const auto inside = insidePrefix(prefix_, target.lexically_normal());
                if (!inside) continue;
                if (keepLinked(*inside, seen.string() + " links to")) walk.push_back(*inside);
            }
        }
    }

    const std::vector<std::string>& added() const { return added_; }

  private:
    bool named(std::string_view item) const {
        return resetting::withinAny(item, journal_.items) ||
               resetting::withinAny(item, journal_.linked);
    }

    // Where a kept item or folder is now: still in the prefix, or set aside already.
    fs::path whereNow(const std::string& item) const {
        return present(prefix_ / item) ? prefix_ / item : keep_ / item;
    }

    void keepItem(const std::string& item, bool foldersOnly) {
        if (named(item)) return;
        if (const auto link = resetting::linkOnTheWay(prefix_, item)) {
            // A user's folder reached through a link to outside the prefix is not removed with
            // it, only the link is; Steam's must be inside to be kept.
            if (!item.starts_with(steamFolder_) && !insidePrefix(prefix_, *link)) return;
            throw Failure("Vantry cannot keep " + (prefix_ / item).string() + ": " +
                          link->string() +
                          " is a link to another place, which a reset does not follow." +
                          resetting::nothingWasReset());
        }
        std::error_code error;
        const auto type = fs::symlink_status(prefix_ / item, error).type();
        if (type == fs::file_type::not_found) return;
        // Wine links a user's folders to the Mac's own; a link holds nothing of the prefix's.
        if (foldersOnly && type != fs::file_type::directory) return;
        if (!ResetJournal::keepable(item))
            throw Failure("Vantry cannot keep " + (prefix_ / item).string() +
                          ": its name holds characters it cannot record. Rename it, then try "
                          "again." +
                          resetting::nothingWasReset());
        journal_.items.push_back(item);
        added_.push_back(item);
    }

    // A folder on C: beside the kept items that holds games or what they link to: kept too.
    bool keepLinked(std::string item, const std::string& why) {
        if (named(item) || !present(prefix_ / item)) return false;
        if (!ResetJournal::linkable(item))
            throw Failure("Vantry cannot keep " + (prefix_ / item).string() + ", which " + why +
                          ": a reset keeps a folder of Windows only when it lies on C: outside "
                          "Steam's folder and outside the Windows users' own folders." +
                          resetting::nothingWasReset());
        // One kept inside another could be neither set aside nor put back on its own.
        for (const auto& inner : journal_.all())
            if (resetting::within(inner, item))
                throw Failure("Vantry cannot keep " + (prefix_ / item).string() + ", which " + why +
                              ": it holds " + (prefix_ / inner).string() + ", which " +
                              whyKept(inner) + "." + resetting::nothingWasReset());
        journal_.linked.push_back(item);
        reasons_.emplace(item, why);
        added_.push_back(std::move(item));
        return true;
    }

    // Why a kept item or folder is kept, in the words of the refusals above.
    std::string whyKept(const std::string& item) const {
        const auto reason = reasons_.find(item);
        return reason == reasons_.end() ? "a reset keeps on its own" : reason->second;
    }

    // Where a library in Windows' spelling lies inside the prefix; none for a network share, a
    // drive Wine does not map or a place on the Mac's own disk.
    std::optional<std::string> libraryInPrefix(const std::string& windows) const {
        if (windows.size() < 2 || windows[1] != ':') return std::nullopt;
        const char drive = char(std::tolower(static_cast<unsigned char>(windows[0])));
        const auto mapped = prefix_ / "dosdevices" / (std::string(1, drive) + ":");
        if (drive != 'c' && !present(mapped)) return std::nullopt;
        auto rest = windows.substr(2);
        std::ranges::replace(rest, '\\', '/');
        return insidePrefix(prefix_, (drive == 'c' ? prefix_ / "drive_c" : mapped) /
                                         fs::path(rest).relative_path());
    }

    // The links an item is or holds.
    static std::vector<fs::path> linksIn(const fs::path& item) {
        std::vector<fs::path> links;
        if (fs::is_symlink(fs::symlink_status(item))) links.push_back(item);
        if (!fs::is_directory(fs::symlink_status(item))) return links;
        std::error_code error;
        fs::recursive_directory_iterator entries(item, error), end;
        for (; !error && entries != end; entries.increment(error))
            if (entries->is_symlink()) links.push_back(entries->path());
        if (error) throw fs::filesystem_error("Could not list the folder", item, error);
        return links;
    }

    const fs::path prefix_;
    const fs::path keep_;
    ResetJournal& journal_;
    const std::string steamFolder_{ResetJournal::steamFolder};
    std::vector<std::string> added_;
    std::map<std::string, std::string> reasons_; // of the linked folders named here
};

} // namespace

std::vector<std::string> Runtime::gatherKept(ResetJournal& journal) const {
    Gathering gathering(prefix(), root_ / journal.keep, journal);
    gathering.keepSteamAndSaves();
    gathering.keepLibraries();
    gathering.keepLinkTargets();
    return gathering.added();
}

} // namespace hollisk
