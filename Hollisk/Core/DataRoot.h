#pragma once

#include "Core/GameProfile.h"
#include "Platform/Host.h"

#include <filesystem>
#include <string>
#include <vector>

namespace hollisk {

// Fails when Wine cannot use the folder as a data root: the engine's path lists (WINEDLLPATH,
// the library paths) are ":"-separated, so a ":" in the folder's path would split them into
// wrong entries and the graphics libraries would silently go missing.
void requireUsableDataRoot(const std::filesystem::path& root);

// The folder that --data-root names, made absolute against the working folder. Fails with a
// sentence a user can read when the name is empty or the folder unusable.
std::filesystem::path dataRootArgument(const std::string& text);

// Fails, with a sentence, for a data root whose session could not be told apart from other
// programs: "/", the home folder, a folder holding this program's bundle or inside it, or one
// inside or around another game's data root of the catalog.
void requireSeparateDataRoot(const std::filesystem::path& root, const Host& host,
                             const std::vector<GameProfile>& profiles, const std::string& gameID);

// Fails, with a sentence, when the data root exists and belongs to another user (a command run
// as root on a user's folder): the session it sees is not that user's, and a lock or log it left
// there would shut that user out.
void requireOwnDataRoot(const std::filesystem::path& root);

// Creates a folder that only this user can enter, such as the data root and the prefix, where
// Steam keeps its sign-in files; its missing parents get the usual permissions. An existing
// folder is left as it is (see closeFolderToOthers).
void createPrivateFolderAndParents(const std::filesystem::path& folder);

// Closes an existing folder of ours to other users (a data root or prefix made before they were
// made private). A link, or a folder of someone else's, is left as it is.
void closeFolderToOthers(const std::filesystem::path& folder);

} // namespace hollisk
