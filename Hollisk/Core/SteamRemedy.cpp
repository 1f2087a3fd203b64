#include "Core/SteamRemedy.h"

#include "Core/Files.h"
#include "Core/Log.h"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>
#include <system_error>

namespace hollisk {

namespace {

// Each row names the evidence for it. Rows are only ever added at the end: a remembered name
// keeps meaning the same start.
constexpr std::array<SteamRemedy, 2> remedies = {{
    // Steam's support advice for a blank, black or crashing Steam window is to delete its
    // browser's "htmlcache": a cache left damaged by a crash or by a CEF update makes the new
    // helper crash on the same entries at each start. Steam rebuilds it at its next start.
    {"browser-cache", true, "", "with its browser cache cleared"},
    // CEF's own tracker reports that Windows CEF under Wine on macOS draws nothing unless its
    // renderer runs in the browser process; Steam passes "-cef-single-process" on to its helper,
    // and Wine users of Steam rely on it when the helper's child processes keep dying.
    {"single-process", false, "-cef-single-process", "with its browser in one process"},
}};

// The file holds one short name; anything far larger is not ours.
constexpr size_t remedyFileLimit = 4096;

// Removes an entry and, in a real folder, everything in it, deepest first, going on past what
// cannot be removed: whatever it leaves is logged. Links are removed as links, never followed.
bool removeWhatCan(const std::filesystem::path& entry) {
    std::error_code error;
    bool whole = true;
    if (std::filesystem::symlink_status(entry, error).type() ==
        std::filesystem::file_type::directory) {
        std::filesystem::directory_iterator it(entry, error);
        for (; !error && it != std::filesystem::directory_iterator(); it.increment(error))
            whole = removeWhatCan(it->path()) && whole;
        if (error) {
            logFailure(LogCategory::files, "Steam's browser cache: could not read " +
                                               entry.string() + ": " + error.message());
            return false;
        }
        if (!whole) return false; // the folder cannot be empty
    }
    if (!std::filesystem::remove(entry, error) && error) {
        logFailure(LogCategory::files, "Steam's browser cache: could not remove " + entry.string() +
                                           ": " + error.message());
        return false;
    }
    return true;
}

// A real folder of that name is removed whole; a link or file of that name is removed itself.
bool removeCache(const std::filesystem::path& folder) {
    std::error_code error;
    const auto status = std::filesystem::symlink_status(folder, error);
    if (status.type() == std::filesystem::file_type::not_found) return true;
    if (error) {
        logFailure(LogCategory::files, "Steam's browser cache: could not read " + folder.string() +
                                           ": " + error.message());
        return false;
    }
    return removeWhatCan(folder);
}

// Whether a path is a real folder, not a link to one: a Windows user's folder that leads
// elsewhere is not the prefix's to clear.
bool realFolder(const std::filesystem::path& folder) {
    std::error_code error;
    return std::filesystem::symlink_status(folder, error).type() ==
           std::filesystem::file_type::directory;
}

} // namespace

std::span<const SteamRemedy> steamRemedies() {
    return remedies;
}

std::size_t nextRemedy(std::optional<std::size_t> current) {
    if (!current) return 0;
    return std::min(*current + 1, remedies.size() - 1);
}

std::optional<std::size_t> remedyNamed(std::string_view name) {
    for (std::size_t row = 0; row < remedies.size(); ++row)
        if (remedies[row].name == name) return row;
    return std::nullopt;
}

std::vector<std::string> remedySwitches(std::optional<std::size_t> current) {
    std::vector<std::string> switches;
    if (!current) return switches;
    for (std::size_t row = 0; row <= *current && row < remedies.size(); ++row)
        if (!remedies[row].steamSwitch.empty()) switches.emplace_back(remedies[row].steamSwitch);
    return switches;
}

bool clearBrowserCache(const std::filesystem::path& prefix) {
    const auto driveC = prefix / "drive_c";
    const auto steamConfig = driveC / "Program Files (x86)/Steam/config";
    bool whole = true;
    if (realFolder(driveC / "Program Files (x86)") &&
        realFolder(driveC / "Program Files (x86)/Steam") && realFolder(steamConfig))
        whole = removeCache(steamConfig / "htmlcache");
    const auto users = driveC / "users";
    if (!realFolder(driveC) || !realFolder(users)) return whole;
    std::error_code error;
    std::filesystem::directory_iterator user(users, error);
    for (; !error && user != std::filesystem::directory_iterator(); user.increment(error)) {
        const auto steam = user->path() / "AppData/Local/Steam";
        if (realFolder(user->path()) && realFolder(user->path() / "AppData") &&
            realFolder(user->path() / "AppData/Local") && realFolder(steam))
            whole = removeCache(steam / "htmlcache") && whole;
    }
    if (error) {
        logFailure(LogCategory::files, "Steam's browser cache: could not read " + users.string() +
                                           ": " + error.message());
        return false;
    }
    return whole;
}

std::optional<std::size_t> readRemedy(const std::filesystem::path& file) {
    try {
        const auto object = nlohmann::json::parse(readFile(file, remedyFileLimit));
        if (!object.is_object() || object.size() != 1) return std::nullopt;
        const auto name = object.find("remedy");
        if (name == object.end() || !name->is_string()) return std::nullopt;
        return remedyNamed(name->get<std::string>());
    } catch (const std::filesystem::filesystem_error& error) {
        // None while Steam starts as usual.
        if (error.code() != std::errc::no_such_file_or_directory)
            logFailure(LogCategory::files, error.what());
        return std::nullopt;
    } catch (const std::exception& error) {
        logFailure(LogCategory::files, file.string() + ": " + error.what());
        return std::nullopt;
    }
}

void writeRemedy(const std::filesystem::path& file, std::optional<std::size_t> remedy) {
    if (!remedy) {
        std::filesystem::remove(file);
        return;
    }
    writeFileAtomically(file,
                        nlohmann::json{{"remedy", std::string(remedies.at(*remedy).name)}}.dump());
}

} // namespace hollisk
