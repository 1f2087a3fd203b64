#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How a reset of Windows and Steam handles the files it keeps: one rename at a time, never a
// copy, never over anything already there and never through a link.
namespace hollisk::resetting {

// Whether anything, even a dangling link, has this name. A name whose state cannot be read
// counts as present, so nothing is ever moved over it.
bool present(const std::filesystem::path& location);

// Makes the renames in a folder survive a power loss, as the journal that follows them does.
void flushFolder(const std::filesystem::path& folder);

// One rename, never a copy (the keep folder and the prefix share the data root's disk), with the
// folders above the new place made first. Never over anything already there.
void renameInto(const std::filesystem::path& from, const std::filesystem::path& to);

// The first folder between `base` and `item` (exclusive) that is not a real folder: a link
// would lead a move or a removal somewhere else. None when every one that exists is real.
std::optional<std::filesystem::path> linkOnTheWay(const std::filesystem::path& base,
                                                  const std::string& item);

// The names in a folder, sorted; none when it does not exist. Any other failure to list it is
// raised: what could not be seen could not be kept.
std::vector<std::string> entriesOf(const std::filesystem::path& folder);

// Whether `item` is `outer` or lies inside it, as paths inside the prefix.
bool within(std::string_view item, std::string_view outer);
bool withinAny(std::string_view item, const std::vector<std::string>& outers);

// What a reset says at the end of a refusal before anything moved.
std::string nothingWasReset();

} // namespace hollisk::resetting
