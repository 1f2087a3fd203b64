#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hollisk {

// "reset-journal.json" in a data root, present while a reset of Windows and Steam is under way:
// the folder of the data root where the kept items wait, and how far the reset got. A reset
// killed at any instant is finished or undone from it; nothing it names is ever deleted.
struct ResetJournal {
    enum class Step {
        keeping,    // the items are being moved out of the prefix; the prefix is untouched
        rebuilding, // every item is out; the prefix is being removed and built afresh
        restoring,  // the new prefix is complete; the items are being moved back
    };

    std::string keep; // the keep folder: "reset-kept-" + an upper-case UUID, in the data root
    Step step = Step::keeping;
    // Paths inside the prefix ("drive_c/..."), kept under the same paths inside the keep folder.
    std::vector<std::string> items;
    // Folders on C: beside those, kept the same way: Steam libraries that Steam's list names,
    // and what links inside the kept items lead to.
    std::vector<std::string> linked;

    // Steam's folder inside the prefix, where the game, the account settings and the sign-in
    // files lie.
    static constexpr std::string_view steamFolder = "drive_c/Program Files (x86)/Steam";

    // Whether a path inside the prefix is one a reset keeps: Steam's "steamapps" and
    // "userdata", its sign-in files ("config/loginusers.vdf", "config/config.vdf", "ssfn*"),
    // a Windows user's "Documents", "AppData" or "Saved Games", and a Windows user's folder
    // itself (when it is a link, kept as the link). Names of users and "ssfn" files must be
    // plain names: well-formed UTF-8, no "/", no control character, not "." or "..".
    static bool keepable(std::string_view item);
    // Whether a path inside the prefix can be kept as a linked folder: on C:, plain names, and
    // around none of the places the kept items have (Steam's folder, a Windows user's folder).
    static bool linkable(std::string_view item);
    // Whether a name is one a reset gives its keep folder.
    static bool keepName(std::string_view name);
    // A plain file or folder name (see keepable).
    static bool plainName(std::string_view name);

    bool operator==(const ResetJournal&) const = default;

    // Every item and linked folder, items first: the order they are set aside and put back in.
    std::vector<std::string> all() const;

    // The last line of a reset, naming what it kept among `kept` (items and linked folders).
    static std::string keptLine(const std::vector<std::string>& kept);

    // The journal a file's text holds. Throws Failure for anything malformed, or naming a keep
    // folder or an item a reset never makes, or one inside another: no path is ever built from
    // such a journal.
    static ResetJournal decode(std::string_view text);
    std::string encode() const;

    // The journal of a data root; none when there is no file. Throws Failure, naming the file,
    // when it cannot be read or decoded.
    static std::optional<ResetJournal> read(const std::filesystem::path& file);
    // Replaces the file as a whole (see writeFileAtomically), flushed to disk. Throws Failure,
    // writing nothing, when what it would write does not decode back to this journal.
    void write(const std::filesystem::path& file) const;
};

} // namespace hollisk
