#pragma once

#include <string>

namespace brevane {

// The folder's path with one "/" at its end.
std::string withSlash(std::string folder);

// Where the Windows program the engine names lies on this side: a "c:/" path (either slash)
// maps into the prefix's drive_c; an absolute path stands as it is; anything else is relative
// to the working folder.
std::string hostPath(std::string raw, const std::string& prefix, const std::string& workingFolder);

// The path with every symbolic link resolved; as given when it cannot be (for instance when
// it does not exist, so two missing paths compare by their text).
std::string resolved(const std::string& path);

} // namespace brevane
