#pragma once

#include "Core/GameUpdate.h"

#include <optional>
#include <string>
#include <string_view>

namespace hollisk {

class Runtime;

// Where a game stands; derived from the disk every time, never stored.
enum class GameStage { setup, signIn, install, downloading, ready, running };

std::string_view rawValue(GameStage stage);
// None for any text that is not one of the six raw values.
std::optional<GameStage> gameStage(std::string_view rawValue);

struct LibrarySnapshot {
    GameStage stage = GameStage::setup;
    std::optional<double> download = std::nullopt; // 0...1, only while downloading
    std::optional<double> bytesLeft =
        std::nullopt;       // what Steam still has to download, only while downloading
    bool paused = false;    // Steam has paused the download ("update paused", the 512 state bit)
    GameUpdate update = {}; // of the installed game, read in the same look at the manifest

    bool operator==(const LibrarySnapshot&) const = default;

    // The game's stage from the markers, Steam's application manifest and the game executable;
    // `setup` while a reset's journal is there.
    // Never fails and starts no process; `running` is for the caller to layer on.
    static LibrarySnapshot inspect(const Runtime& runtime);

    // The stage past setup that Steam's application manifest gives (ignored unless it is
    // well-formed UTF-8), given whether the game's executable exists and the sign-in was
    // confirmed, and the installed game's update from the same text. An installed game (the 4
    // bit and its executable) is never asked to be installed or signed in for: while its update
    // waits it is `ready`, unless Steam downloads (`downloading`).
    static LibrarySnapshot fromManifest(std::string_view manifest, bool gameExists,
                                        bool signInConfirmed);

    // The value of the first `"key"<whitespace>"value"` in Steam's key/value text, or none.
    static std::optional<std::string> value(std::string_view key, std::string_view in);
};

} // namespace hollisk
