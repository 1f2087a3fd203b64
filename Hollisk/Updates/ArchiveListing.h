#pragma once

#include <string>
#include <string_view>

namespace hollisk {

// Fails unless every member of an update archive, as `tar --list --quoting-style=escape` names
// them one per line, is the bundle folder `bundleName` or lies inside it, with no ".." and no
// absolute name, and the archive has at least one member.
void checkArchiveListing(std::string_view listing, const std::string& bundleName);

} // namespace hollisk
