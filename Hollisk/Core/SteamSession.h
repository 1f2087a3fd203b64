#pragma once

#include <filesystem>
#include <optional>

namespace hollisk {

// How the running Steam session was started, as "steam-session.json" records it (an object of
// booleans, written when a command starts Steam with no session running). A key an earlier
// version did not write is absent.
struct SteamSession {
    std::optional<bool> hud;
    std::optional<bool> optimized; // absent: on, as every session ran before they could be off

    // None when the file is missing or unreadable, or is not an object of booleans (logged).
    static std::optional<SteamSession> read(const std::filesystem::path& file);
};

} // namespace hollisk
