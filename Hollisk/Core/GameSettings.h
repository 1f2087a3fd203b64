#pragma once

#include <array>
#include <filesystem>
#include <string>

namespace hollisk {

// What a player sets once for the game's Windows environment, as the Wine Mac driver reads it
// from the prefix's registry when a program starts. Both are off unless chosen: speed first,
// and the Mac's own shortcuts keep their meaning.
struct GameSettings {
    // The driver's Retina mode: the game draws at the panel's full resolution (four times the
    // pixels), with Windows' text scale doubled so text keeps its size.
    bool retina = false;
    // Command works as Ctrl and Option as Alt, on both sides of the keyboard.
    bool commandIsCtrl = false;

    bool operator==(const GameSettings&) const = default;

    // "game-settings.json" in the data folder: what the player chose. Also the record in the
    // prefix of what its registry was given last. A missing, damaged or hostile file reads as
    // the defaults, never an error (logged when it is not simply missing).
    static GameSettings read(const std::filesystem::path& file);
    // {"commandIsCtrl":…,"retina":…}, replacing the file atomically.
    void write(const std::filesystem::path& file) const;

    // A registry file for the engine's `reg import` that sets these values and removes those
    // that are off, so that the prefix holds exactly this choice.
    std::string registryFile() const;
    // What `check` and the choosing actions say of it, one line each.
    std::array<std::string, 2> described() const;
};

} // namespace hollisk
