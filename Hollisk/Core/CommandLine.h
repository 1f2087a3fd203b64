#pragma once

#include "Core/GameProfile.h"

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace hollisk {

// The argument right after the first one exactly equal to `flag`, taken as it stands (even when
// it begins with "--"), or none when the flag is absent or last.
std::optional<std::string> argument(std::span<const std::string> arguments, std::string_view flag);

// Whether the flag stands anywhere among the arguments.
bool hasFlag(std::span<const std::string> arguments, std::string_view flag);

// What the entry settles once at start-up; both faces of the program read it.
struct Entry {
    std::vector<GameProfile> profiles;
    GameProfile selectedProfile;
    std::optional<std::filesystem::path> overrideRoot;
};

} // namespace hollisk
