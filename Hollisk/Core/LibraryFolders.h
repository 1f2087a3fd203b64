#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace hollisk {

// The Windows paths of the Steam libraries that "steamapps/libraryfolders.vdf" names, in its
// order: the "path" of each numbered entry, or the entry itself in the older form where a number
// names the path directly. Throws Failure for a text that is not such a list (Steam's KeyValues:
// quoted names and values, braces, "//" comments), since a library it hides could not be kept.
std::vector<std::string> libraryFolderPaths(std::string_view text);

} // namespace hollisk
