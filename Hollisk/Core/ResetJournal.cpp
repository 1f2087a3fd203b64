/*
 * Turns the record of an unfinished reset into JSON text and back, refusing anything a reset would
 * not itself have named. Decoding is the gate: it checks the shape of the JSON, then each path
 * against the keepable or linkable rule, then the whole list for duplicates and nesting. Writing
 * passes through the same gate, so the file is replaced only by text that decodes to an equal
 * journal. The closing message of a reset sorts its paths with the same rules.
 */
#include "Core/ResetJournal.h"

#include "Core/DataFolderNames.h"
#include "Core/Failure.h"
#include "Core/FailurePhrases.h"
#include "Core/Files.h"
#include "Core/Split.h"
#include "Core/Utf8.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <nlohmann/json.hpp>
#include <set>

namespace hollisk {

namespace {

// Searched in both directions: encode looks up the word for a step, decode the step for a word.
// Since encode uses the row it finds without checking, a new Step needs a row here too.
constexpr std::array<std::pair<ResetJournal::Step, std::string_view>, 3> stepNames = {{
    {ResetJournal::Step::keeping, "keeping"},
    {ResetJournal::Step::rebuilding, "rebuilding"},
    {ResetJournal::Step::restoring, "restoring"},
}};

// A journal is a few kilobytes at most; anything far larger is not one of ours.
constexpr size_t journalLimit = 256 * 1024;

constexpr std::string_view keepPrefix = names::resetKeepStart;

bool upperHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

} // namespace

bool ResetJournal::plainName(std::string_view name) {
    return !name.empty() && name.size() <= 255 && name != "." && name != ".." &&
           isValidUTF8(name) && std::ranges::none_of(name, [](unsigned char c) {
               // Taken as unsigned char, the bytes of a non-ASCII character stay at 0x80 or above;
               // as negative values of a signed char they would pass for control characters.
               return c < 0x20 || c == 0x7F || c == '/';
           });
}

bool ResetJournal::keepName(std::string_view name) {
    if (!name.starts_with(keepPrefix)) return false;
    const auto uuid = name.substr(keepPrefix.size());
    if (uuid.size() != 36) return false;
    for (size_t i = 0; i < uuid.size(); ++i) {
        // The dashes of a UUID's 8-4-4-4-12 layout; every other position must be a digit or A to
        // F, so a lower-case UUID is refused.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? uuid[i] != '-' : !upperHex(uuid[i])) return false;
    }
    return true;
}

bool ResetJournal::keepable(std::string_view item) {
    // The slash must follow directly, or a sibling such as "drive_c/Program Files (x86)/Steam2"
    // would be taken for Steam's own folder.
    if (item.starts_with(steamFolder) && item.size() > steamFolder.size() &&
        item[steamFolder.size()] == '/') {
        const auto inside = item.substr(steamFolder.size() + 1);
        if (inside == "steamapps" || inside == "userdata" || inside == "config/loginusers.vdf" ||
            inside == "config/config.vdf")
            return true;
        // A plain name has no slash, so this admits only entries directly in Steam's folder:
        // "ssfn12" passes, "ssfn12/x" does not.
        return inside.starts_with("ssfn") && plainName(inside);
    }
    const auto pieces = split(item, '/');
    if (pieces.size() < 3 || pieces[0] != "drive_c" || pieces[1] != "users" ||
        !plainName(pieces[2]))
        return false;
    // Three pieces are the user's folder itself, four one of its named folders. Anything deeper is
    // refused, because it already moves along with the folder above it.
    return pieces.size() == 3 ||
           (pieces.size() == 4 &&
            (pieces[3] == "Documents" || pieces[3] == "AppData" || pieces[3] == "Saved Games"));
}

bool ResetJournal::linkable(std::string_view item) {
    const auto pieces = split(item, '/');
    if (pieces.size() < 2 || pieces[0] != "drive_c" || item.size() > 4096 ||
        !std::ranges::all_of(pieces, plainName))
        return false;
    // Removing or restoring one of these would take a kept item with it.
    const bool aroundSteam = std::string_view(steamFolder).starts_with(item) &&
                             (item.size() == steamFolder.size() || steamFolder[item.size()] == '/');
    // Refuses "drive_c/users" and "drive_c/users/player", while "drive_c/users/player/Games" has
    // four pieces and passes. Likewise the test above refuses Steam's folder and its parents but
    // not what lies inside it; decode sorts out any overlap with the kept items.
    const bool aroundUser = pieces[1] == "users" && pieces.size() <= 3;
    return !aroundSteam && !aroundUser;
}

std::vector<std::string> ResetJournal::all() const {
    auto every = items;
    every.insert(every.end(), linked.begin(), linked.end());
    return every;
}

std::string ResetJournal::keptLine(const std::vector<std::string>& kept) {
    // The exact length leaves room for a single character between folder and name, so a deeper
    // path that merely ends in the same name does not match.
    auto inSteam = [](std::string_view item, std::string_view name) {
        return item.size() == steamFolder.size() + 1 + name.size() &&
               item.starts_with(steamFolder) && item.ends_with(name);
    };
    bool games = false, settings = false, signIn = false, saves = false;
    std::string elsewhere; // linked folders, in Windows' spelling
    // The order of the tests matters: once "steamapps" and "userdata" are taken out, whatever else
    // is keepable in Steam's folder is a sign-in file, and whatever is keepable outside it belongs
    // to a Windows user.
    for (const auto& item : kept) {
        if (inSteam(item, "steamapps"))
            games = true;
        else if (inSteam(item, "userdata"))
            settings = true;
        else if (keepable(item) && item.starts_with(steamFolder))
            signIn = true;
        else if (keepable(item))
            saves = true;
        else {
            // Only "drive_c" is cut off, so its slash stays: "drive_c/Games/Steam" becomes
            // "C:\Games\Steam".
            auto windows = "C:" + item.substr(std::string_view("drive_c").size());
            std::ranges::replace(windows, '/', '\\');
            elsewhere += (elsewhere.empty() ? "" : ", ") + windows;
        }
    }
    std::vector<std::string> names;
    if (games) names.emplace_back("the installed games and downloads (steamapps)");
    if (settings) names.emplace_back("Steam's account settings (userdata)");
    if (signIn) names.emplace_back("the Steam sign-in");
    if (saves) names.emplace_back("the Windows documents, saved games and application data");
    if (!elsewhere.empty())
        names.emplace_back("the Steam libraries and linked folders " + elsewhere);
    if (names.empty())
        return "Windows and Steam were reset; there was no game, save or sign-in to keep.";
    std::string list;
    // Three names read "a, b and c", two read "a and b".
    for (size_t i = 0; i < names.size(); ++i)
        list += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    return "Windows and Steam were reset, keeping " + list + ".";
}

ResetJournal ResetJournal::decode(std::string_view text) {
    const Failure malformed("The record of a reset of Windows and Steam is malformed.");
    nlohmann::json json;
    try {
        json = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception&) {
        throw malformed;
    }
    if (!json.is_object()) throw malformed;
    // The exact member count, together with the presence tests after it, refuses a journal with an
    // unknown member. The types are tested before any value is taken out, so a wrong one ends in
    // the same Failure as other malformed text.
    const auto keep = json.find("keep"), step = json.find("step"), items = json.find("items"),
               linked = json.find("linked");
    // "linked" is absent from the journals of earlier releases.
    if (json.size() != (linked == json.end() ? 3u : 4u)) throw malformed;
    if (keep == json.end() || step == json.end() || items == json.end() || !keep->is_string() ||
        !step->is_string() || !items->is_array() || (linked != json.end() && !linked->is_array()))
        throw malformed;

    ResetJournal journal;
    journal.keep = keep->get<std::string>();
    if (!keepName(journal.keep)) throw malformed;
    const auto stepText = step->get<std::string>();
    const auto named = std::ranges::find(stepNames, std::string_view(stepText),
                                         &std::pair<Step, std::string_view>::second);
    if (named == stepNames.end()) throw malformed;
    journal.step = named->first;
    for (const auto& item : *items) {
        if (!item.is_string()) throw malformed;
        auto path = item.get<std::string>();
        if (!keepable(path)) throw malformed;
        journal.items.push_back(std::move(path));
    }
    if (linked != json.end()) {
        for (const auto& item : *linked) {
            if (!item.is_string()) throw malformed;
            auto path = item.get<std::string>();
            if (!linkable(path)) throw malformed;
            journal.linked.push_back(std::move(path));
        }
    }
    // One inside another could not be set aside and put back one by one.
    std::set<std::string_view> seen;
    // The views in the set point into this list, so it must stay unchanged until both passes are
    // done.
    const auto every = journal.all();
    for (const auto& item : every)
        if (!seen.insert(item).second) throw malformed;
    // Looks up every parent of each path: "drive_c/Games/Steam" is tried as "drive_c", then
    // "drive_c/Games", and refused if either is listed. The set must be complete first, or a
    // parent listed after its child would be missed.
    for (const std::string_view item : every)
        for (auto slash = item.find('/'); slash != std::string_view::npos;
             slash = item.find('/', slash + 1))
            if (seen.contains(item.substr(0, slash))) throw malformed;
    return journal;
}

std::string ResetJournal::encode() const {
    const auto named =
        std::ranges::find(stepNames, step, &std::pair<Step, std::string_view>::first);
    nlohmann::json json{{"keep", keep}, {"step", std::string(named->second)}, {"items", items}};
    // Left out when empty, which decode accepts and reads back as an empty list.
    if (!linked.empty()) json["linked"] = linked;
    return json.dump(2) + "\n";
}

std::optional<ResetJournal> ResetJournal::read(const std::filesystem::path& file) {
    std::error_code error;
    // The link itself is examined, not its target, so a dangling link does not count as "no
    // journal". Nor does a state that cannot be read: both go on to the read below.
    if (std::filesystem::symlink_status(file, error).type() ==
        std::filesystem::file_type::not_found)
        return std::nullopt;
    try {
        return decode(readFile(file, journalLimit));
    } catch (const std::exception& problem) {
        throw Failure("Vantry cannot read " + file.string() +
                      ", its record of a reset of Windows and Steam that did not finish (" +
                      problem.what() + "), so it changes nothing. " + phrases::gameAndSaves +
                      " may be in a folder named \"reset-kept-…\" beside it.");
    }
}

void ResetJournal::write(const std::filesystem::path& file) const {
    // A journal the next command refused would leave what it names out of reach.
    const auto text = encode();
    // Stays false both when decode refuses the text and when it yields a different journal; either
    // way the throw comes before the file is touched.
    bool readable = false;
    try {
        readable = decode(text) == *this;
    } catch (const Failure&) {
    }
    if (!readable)
        throw Failure("Vantry cannot make a record of the reset of Windows and Steam that it can "
                      "read back.");
    writeFileAtomically(file, text);
}

} // namespace hollisk
