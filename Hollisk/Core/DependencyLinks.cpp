#include "Core/DependencyLinks.h"

#include "Core/Failure.h"
#include "Core/Split.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace hollisk {

namespace {

// Relative and never climbing: no leading "/", no ".." piece and no control character (a NUL
// would cut the path short). "." and empty pieces are tolerated.
bool staysInside(std::string_view path) {
    if (path.starts_with('/') ||
        std::ranges::any_of(path, [](unsigned char c) { return c < 0x20 || c == 0x7F; }))
        return false;
    return std::ranges::none_of(split(path, '/'), [](auto piece) { return piece == ".."; });
}

} // namespace

std::map<std::string, std::string> decodeDependencyLinks(std::string_view text) {
    auto links = nlohmann::json::parse(text).get<std::map<std::string, std::string>>();
    for (const auto& [link, dependency] : links)
        if (!staysInside(link) || !staysInside(dependency))
            throw Failure("Invalid runtime dependency manifest.");
    return links;
}

} // namespace hollisk
