#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace hollisk {

// One way to start Steam again after the watch saw a fault. A remedy touches only Steam's own
// caches or its command line: never Steam's program files, the game, `userdata` or the sign-in
// files.
struct SteamRemedy {
    std::string_view name;        // as the remembered remedy and the observations keep it
    bool clearsBrowserCache;      // once, when the remedy is taken (see clearBrowserCache)
    std::string_view steamSwitch; // added to Steam's command line while in force; may be empty
    std::string_view said;        // how the restart names it: "Restarting Steam <said>."
};

// The remedies in the order "Restart Steam" tries them. A remedy in force keeps the switches of
// the rows before it: each row adds to what was tried.
std::span<const SteamRemedy> steamRemedies();

// The row "Restart Steam" takes next after `current` (none: the plain start): the first row,
// then each next; past the last, the last again.
std::size_t nextRemedy(std::optional<std::size_t> current);
// The row of a name; none for any other text.
std::optional<std::size_t> remedyNamed(std::string_view name);
// Steam's extra switches while remedy `current` is in force (none: the plain start: none).
std::vector<std::string> remedySwitches(std::optional<std::size_t> current);

// Removes Steam's browser cache folders of a Wine prefix: "htmlcache" in Steam's "config" and
// in each Windows user's "AppData/Local/Steam". Only real folders of exactly those names; a
// link there is removed as a link, never followed. Removes what it can: whatever it cannot is
// logged (Log.h) and left, and the answer is false. Never throws.
bool clearBrowserCache(const std::filesystem::path& prefix);

// The remedy remembered for a data folder ("steam-remedy.json": {"remedy": "<name>"}). A
// missing, damaged or hostile file is no remedy, never an error.
std::optional<std::size_t> readRemedy(const std::filesystem::path& file);
// Remembers a remedy, replacing the file atomically; none removes it (the plain start).
void writeRemedy(const std::filesystem::path& file, std::optional<std::size_t> remedy);

} // namespace hollisk
