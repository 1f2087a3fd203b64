#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hollisk {

// The static description of one supported game, as the catalog "games.json" holds it.
struct GameProfile {
    std::string id;
    std::string title;
    std::string edition;
    std::string subtitle;
    std::string steamID;
    std::string installFolder;
    std::string executable;
    std::string artwork;
    std::string optimization;
    std::optional<std::string> validatedSHA256;

    bool operator==(const GameProfile&) const = default;

    // The built-in Age of Empires IV profile: the default game and the reference any profile
    // asking for the optimizations must match.
    static const GameProfile& aoeIV();

    // Reads, decodes and validates "games.json" from a resources folder, keeping file order.
    // Decoding errors are nlohmann::json exceptions, passed through unchanged.
    static std::vector<GameProfile> load(const std::filesystem::path& resources);

    // Decodes and validates the catalog's text, as `load` does with the file.
    static std::vector<GameProfile> decodeCatalog(std::string_view text);

    // Throws Failure when the profile breaks a rule of the catalog.
    void validate() const;
};

} // namespace hollisk
