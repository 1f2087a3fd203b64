#pragma once

#include <filesystem>

namespace hollisk {

// D3DMetal keeps the game's compiled shaders in the user's cache folder, which macOS empties
// after upgrades and when the disk runs low: the next match stutters while they compile again.
// So the folder it looks in becomes a link to `kept`, the data folder's "shader-cache", which
// nothing clears and backups leave out.
//
// `looked` is where D3DMetal looks ("d3dm/<executable>" in the user's cache folder). A real
// folder there is moved in first, entry by entry (an entry whose name `kept` already holds stays
// where it is); the link is made under a temporary name and renamed into place. A link there is
// replaced only when it is ours (it leads to a "shader-cache" folder: a data folder's, perhaps an
// earlier one's). Anything else (a file, someone else's link, "d3dm" itself a link) is left as it
// is. Never throws and never deletes a file: what it cannot do it logs, and the game runs with
// D3DMetal's own cache.
void keepShaderCache(const std::filesystem::path& looked, const std::filesystem::path& kept);

} // namespace hollisk
