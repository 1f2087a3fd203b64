#pragma once

#include <filesystem>

namespace hollisk {

// Flushes a whole tree to stable storage, every file and folder and the tree's own entry in its
// parent, so that what names it afterwards (a selection file) never survives a power loss that
// the tree itself does not. Links and other special files are not followed. Throws
// std::filesystem::filesystem_error naming what could not be flushed.
void flushTree(const std::filesystem::path& folder);

} // namespace hollisk
