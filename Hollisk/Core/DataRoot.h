#pragma once

#include <filesystem>
#include <string>

namespace hollisk {

// Fails when Wine cannot use the folder as a data root: the engine's path lists (WINEDLLPATH,
// the library paths) are ":"-separated, so a ":" in the folder's path would split them into
// wrong entries and the graphics libraries would silently go missing.
void requireUsableDataRoot(const std::filesystem::path& root);

// The folder that --data-root names, made absolute against the working folder. Fails with a
// sentence a user can read when the name is empty or the folder unusable.
std::filesystem::path dataRootArgument(const std::string& text);

} // namespace hollisk
