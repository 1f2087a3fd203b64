/*
 * Turns the JSON catalog of games into checked profiles. The text is parsed, each array element is
 * decoded, ids are compared without regard to letter case, and only then is each profile
 * validated, so one bad entry rejects the whole catalog. Validation also holds a profile that asks
 * for the cache optimization against the built-in reference, which is created on first use and
 * shared afterwards.
 */
#include "Core/GameProfile.h"

#include "Core/Failure.h"
#include "Core/Files.h"
#include "Core/ReleaseSettings.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>

namespace hollisk {

namespace {

bool isASCIIDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isASCIILetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Byte tests suffice for these rules: every byte of a non-ASCII character is >= 0x80 and so
// fails them, which makes any such character (and any whitespace) invalid.
bool isIdentifier(const std::string& text) {
    return !text.empty() && std::ranges::all_of(text, [](char c) {
        return isASCIILetter(c) || isASCIIDigit(c) || c == '-';
    });
}

// The empty check matters because all_of is true for an empty text.
bool isDecimal(const std::string& text) {
    return !text.empty() && std::ranges::all_of(text, isASCIIDigit);
}

// One name inside a folder. No control character either: a NUL would cut the path short
// ("..\0" would act as "..").
bool isSingleComponent(const std::string& text) {
    // Bytes are taken as unsigned so that those from 0x80 up do not turn negative and fall under
    // 0x20: "é" (0xC3 0xA9) is allowed in a name.
    return !text.empty() && text != "." && text != ".." &&
           text.find_first_of("/\\") == std::string::npos &&
           std::ranges::none_of(text, [](unsigned char c) { return c < 0x20 || c == 0x7F; });
}

// Ids name folders, locks and markers: on a file system that ignores letter case (the Mac's
// default) "AoE4" and "aoe4" would be one game.
std::string caseless(std::string id) {
    std::ranges::transform(id, id.begin(), [](unsigned char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
    });
    return id;
}

// A missing key or a value that is not a string throws from at or get, so the nine fields read
// here are required; an empty text still gets through to validation.
GameProfile decode(const nlohmann::json& object) {
    GameProfile profile{
        .id = object.at("id").get<std::string>(),
        .title = object.at("title").get<std::string>(),
        .edition = object.at("edition").get<std::string>(),
        .subtitle = object.at("subtitle").get<std::string>(),
        .steamID = object.at("steamID").get<std::string>(),
        .installFolder = object.at("installFolder").get<std::string>(),
        .executable = object.at("executable").get<std::string>(),
        .artwork = object.at("artwork").get<std::string>(),
        .optimization = object.at("optimization").get<std::string>(),
        .validatedSHA256 = std::nullopt,
    };
    // A missing key and an explicit null both leave the digest unset; any other value that is not
    // a string throws.
    if (auto digest = object.find("validatedSHA256"); digest != object.end() && !digest->is_null())
        profile.validatedSHA256 = digest->get<std::string>();
    return profile;
}

} // namespace

const GameProfile& GameProfile::aoeIV() {
    static const GameProfile profile{
        .id = "aoe4",
        .title = "Age of Empires IV",
        .edition = "ANNIVERSARY EDITION",
        .subtitle = "Build your empire. Make history.",
        .steamID = "1466860",
        .installFolder = "Age of Empires IV",
        .executable = "RelicCardinal.exe",
        .artwork = "aoe4-hero.jpg",
        .optimization = "aoe4-cache-v1",
        .validatedSHA256 = std::string(release::validGameSHA),
    };
    return profile;
}

std::vector<GameProfile> GameProfile::load(const std::filesystem::path& resources) {
    const auto file = resources / "games.json";
    // This form of exists does not throw, so a path that cannot be examined is reported as missing
    // too.
    if (std::error_code error; !std::filesystem::exists(file, error))
        throw Failure("The game library is missing. Please reinstall this app.");

    return decodeCatalog(readFile(file));
}

std::vector<GameProfile> GameProfile::decodeCatalog(std::string_view text) {
    const auto json = nlohmann::json::parse(text);
    // Without this check an object would be iterated by its values.
    if (!json.is_array())
        throw nlohmann::json::type_error::create(
            302, std::string("type must be array, but is ") + json.type_name(), &json);

    std::vector<GameProfile> profiles;
    profiles.reserve(json.size());
    for (const auto& object : json)
        profiles.push_back(decode(object));

    std::set<std::string> ids;
    for (const auto& profile : profiles)
        ids.insert(caseless(profile.id));
    // The set keeps one entry per folded id: "AoE4" and "aoe4" leave 1 id for 2 profiles, and 1 <
    // 2 rejects them. An empty catalog needs its own test, since 0 < 0 is false.
    if (profiles.empty() || ids.size() < profiles.size())
        throw Failure("The game library contains duplicate or missing games.");

    for (const auto& profile : profiles)
        profile.validate();
    return profiles;
}

void GameProfile::validate() const {
    const bool wellFormed = isIdentifier(id) && isDecimal(steamID) &&
                            isSingleComponent(installFolder) && isSingleComponent(executable) &&
                            isSingleComponent(artwork) &&
                            (optimization == "none" || optimization == "aoe4-cache-v1");
    if (!wellFormed) throw Failure("This game profile is invalid.");

    // The id and the displayed texts may differ from the reference; the Steam id, folder,
    // executable and digest may not.
    if (optimization == "aoe4-cache-v1") {
        const auto& reference = aoeIV();
        if (steamID != "1466860" || installFolder != reference.installFolder ||
            executable != reference.executable || !validatedSHA256 ||
            validatedSHA256 != reference.validatedSHA256)
            throw Failure("The Age of Empires optimization requires its validated game profile.");
    }
}

} // namespace hollisk
