#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace hollisk {

// Text meant for someone else (a report sent with a request for help), without the user's
// folders. The home folder becomes "~" in its POSIX spelling and in Wine's "Z:" spelling of it
// (either slash, any letter case: Wine looks paths up without case); the user's folder of a Wine
// prefix ("C:\users\<login>", "drive_c/users/<login>") becomes "<user>", whatever its name,
// since a prefix may have been made under another login; so does "users\<login>\" written without
// its drive. Separators may be percent-encoded ("%5C", "%2F"), doubled as JSON escapes them, and
// a path may stand in a file URL ("file:///C:/users/<login>"). Only whole paths match: with home
// "/home/u", "/home/uX" and "/x/home/u" are other folders and stay as they are.
std::string redactHome(std::string_view text, const std::filesystem::path& home);

// The Steam account names a game log prints ("Current Steam name is [<name>]").
std::vector<std::string> steamNamesIn(std::string_view gameLog);
// Text without those names ("<steam name>") and without any SteamID, a run of exactly 17 digits
// ("<steamid>"). A name is matched where it stands alone: "Bob" stays in "Bobby".
std::string redactSteamAccount(std::string_view text, const std::vector<std::string>& names);

} // namespace hollisk
