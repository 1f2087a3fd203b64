#include "Core/DataFolderNames.h"
#include "Core/DataRoot.h"
#include "Core/Failure.h"
#include "Core/FailurePhrases.h"
#include "Core/Files.h"
#include "Core/ProgressLines.h"
#include "Core/ResetFiles.h"
#include "Core/ResetJournal.h"
#include "Core/Runtime.h"
#include "Core/Say.h"
#include "Core/Uuid.h"

#include <algorithm>
#include <string>
#include <vector>

namespace hollisk {

namespace {

namespace fs = std::filesystem;
using resetting::flushFolder;
using resetting::linkOnTheWay;
using resetting::present;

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

void Runtime::reset(bool hud) const {
    hostCheck();
    requireIdle();
    openDataRoot();
    auto kept = resumeReset(hud);
    if (!kept) {
        if (!present(prefix()))
            throw Failure("There is no Windows environment to reset yet. Set up Steam first.");

        say(std::string(progress::keepingGame) + " and saves…");
        ResetJournal journal{.keep = names::resetKeepStart + makeUUID(),
                             .step = ResetJournal::Step::keeping,
                             .items = {},
                             .linked = {}};
        try {
            gatherKept(journal);
        } catch (const fs::filesystem_error& error) {
            throw Failure("Vantry could not look through " + error.path1().string() + " (" +
                          reason(error) + ")." + resetting::nothingWasReset());
        }
        // Written before anything moves: a reset killed from here on is found and undone.
        try {
            journal.write(resetJournal());
        } catch (const Failure& failure) {
            throw Failure(failure.description() + resetting::nothingWasReset());
        }
        const auto keep = root_ / journal.keep;
        fs::path moving = keep;
        ResetJournal moved = journal;
        moved.items.clear();
        moved.linked.clear();
        try {
            createPrivateFolderAndParents(keep); // it holds the sign-in files
            for (auto* list : {&journal.items, &journal.linked}) {
                for (const auto& item : *list) {
                    moving = prefix() / item;
                    if (!present(moving)) continue;
                    resetting::renameInto(moving, keep / item);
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
    createPrivateFolderAndParents(keep);
    for (const auto& item : journal.all())
        if (!present(keep / item) && present(prefix() / item) && !linkOnTheWay(prefix(), item))
            resetting::renameInto(prefix() / item, keep / item);
    // Whatever the journal says, nothing of the kept kinds goes with the prefix: what it does
    // not name (an older journal, a hand edit) is named now, then set aside as well.
    std::vector<std::string> more;
    try {
        more = gatherKept(journal);
    } catch (const Failure& refusal) {
        // What it names is already set aside: the refusal's "nothing was reset" no longer
        // holds, where it all waits does.
        auto what = refusal.description();
        if (what.ends_with(resetting::nothingWasReset()))
            what.resize(what.size() - resetting::nothingWasReset().size());
        throw stillKept(what, keep, "");
    }
    if (!more.empty()) {
        journal.write(resetJournal());
        for (const auto& item : more)
            resetting::renameInto(prefix() / item, keep / item);
    }
    for (const auto& item : journal.all())
        if (!present(keep / item)) throw missing(item, keep, prefix());
    // What is left of the prefix, whole or half-built by an interrupted attempt, goes aside in
    // one rename and is removed from there: a part that cannot be removed (a read-only folder,
    // files of another user) stays behind for a later sweep and blocks nothing.
    fs::remove(root_ / names::runtimeReady);
    if (present(prefix())) {
        const auto aside = root_ / (names::removedPrefixStart + makeUUID());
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
                resetting::renameInto(from, to);
                back.push_back(item);
                continue;
            } catch (const fs::filesystem_error& failure) {
                problem = reason(failure);
                if (failure.code() == std::errc::no_space_on_device)
                    remedy = " and free up some space";
                if (inTheWay(failure))
                    remedy = " and move " + failure.path1().string() + " elsewhere";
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
