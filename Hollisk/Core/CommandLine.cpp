/*
 * Searches from the front on each call, so a value that equals a flag also counts as that flag.
 */
#include "Core/CommandLine.h"

#include <algorithm>

namespace hollisk {

std::optional<std::string> argument(std::span<const std::string> arguments, std::string_view flag) {
    const auto found = std::ranges::find(arguments, flag);
    // A flag in last place has no value.
    if (found == arguments.end() || found + 1 == arguments.end()) return std::nullopt;
    return *(found + 1);
}

bool hasFlag(std::span<const std::string> arguments, std::string_view flag) {
    return std::ranges::find(arguments, flag) != arguments.end();
}

} // namespace hollisk
