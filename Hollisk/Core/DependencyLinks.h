#pragma once

#include <map>
#include <string>
#include <string_view>

namespace hollisk {

// "dependency-links.json": the links the engine gets to the graphics package, link path inside
// the engine -> dependency path inside the package. Both relative and never climbing, with no
// control character. Decoding errors are nlohmann::json exceptions; a path that breaks the
// rule is a Failure.
std::map<std::string, std::string> decodeDependencyLinks(std::string_view text);

} // namespace hollisk
