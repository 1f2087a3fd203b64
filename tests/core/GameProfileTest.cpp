/*
 * Covers the two ways a game profile is judged: validate() on a single profile, and load() on the
 * catalog games.json. The validation tables change a fresh profile per row and compare the
 * message, with "" for a valid one. Plain games exercise the rules for the fields, and the
 * built-in profile exercises the identity that the optimization demands. Loading reports
 * duplicates before it validates profiles, and lets the JSON library's exceptions through
 * unchanged.
 */
#include "Core/GameProfile.h"

#include "Core/Failure.h"
#include "TestSupport.h"

#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace hollisk;
using namespace testing_support;

namespace {

const std::string invalid = "This game profile is invalid.";
const std::string needsValidated =
    "The Age of Empires optimization requires its validated game profile.";

// A valid profile without optimization. Its digest can be absent for that reason, and a row that
// changes one field meets that field's rule and not the identity check.
GameProfile plainGame() {
    GameProfile profile = GameProfile::aoeIV();
    profile.id = "other-Game-2";
    profile.steamID = "42";
    profile.optimization = "none";
    profile.validatedSHA256.reset();
    return profile;
}

// The message validate() gives, or "" when the profile is valid.
std::string verdict(const GameProfile& profile) {
    try {
        profile.validate();
        return "";
    } catch (const Failure& failure) {
        return failure.description();
    }
}

} // namespace

TEST(GameProfile, BuiltInProfileIsValidAndMatchesTheShippedCatalog) {
    EXPECT_EQ(verdict(GameProfile::aoeIV()), "");
    const auto catalog = GameProfile::load(builtResources());
    // Stops the test here when the catalog is empty, since the next line reads its first entry. A
    // change to the built-in profile has to be made in the shipped catalog too, or that comparison
    // fails.
    ASSERT_EQ(catalog.size(), 1u);
    EXPECT_EQ(catalog[0], GameProfile::aoeIV());
}

TEST(GameProfile, Validation) {
    struct Case {
        const char* name;
        std::function<void(GameProfile&)> change;
        std::string expected;
    };
    // The strings with a NUL are given their length (3, 7 and 5), as they would otherwise end
    // before it: "..\0" would become plain "..", which is refused for another reason. An accented
    // letter is refused in an id but accepted in installFolder, and steamID takes ASCII digits
    // alone. The last row names a known optimization, so it passes the field rules and fails on
    // the identity.
    const Case cases[] = {
        {"plain game", [](GameProfile&) {}, ""},
        {"id with underscore", [](GameProfile& p) { p.id = "aoe_4"; }, invalid},
        {"id with space", [](GameProfile& p) { p.id = "aoe 4"; }, invalid},
        {"id with accented letter", [](GameProfile& p) { p.id = "caf\xC3\xA9"; }, invalid},
        {"id empty", [](GameProfile& p) { p.id = ""; }, invalid},
        {"steamID with letter", [](GameProfile& p) { p.steamID = "12a"; }, invalid},
        {"steamID with Arabic-Indic digit", [](GameProfile& p) { p.steamID = "1\xD9\xA3"; },
         invalid},
        {"steamID with trailing newline", [](GameProfile& p) { p.steamID = "12\n"; }, invalid},
        {"steamID empty", [](GameProfile& p) { p.steamID = ""; }, invalid},
        {"executable dot", [](GameProfile& p) { p.executable = "."; }, invalid},
        {"executable dot dot", [](GameProfile& p) { p.executable = ".."; }, invalid},
        {"executable beginning with two dots", [](GameProfile& p) { p.executable = "..game.exe"; },
         ""},
        {"executable with slash", [](GameProfile& p) { p.executable = "bin/game.exe"; }, invalid},
        {"installFolder with backslash", [](GameProfile& p) { p.installFolder = "a\\b"; }, invalid},
        {"artwork empty", [](GameProfile& p) { p.artwork = ""; }, invalid},
        {"installFolder dot dot and NUL",
         [](GameProfile& p) { p.installFolder = std::string("..\0", 3); }, invalid},
        {"executable with NUL", [](GameProfile& p) { p.executable = std::string("a\0b.exe", 7); },
         invalid},
        {"artwork with newline", [](GameProfile& p) { p.artwork = "hero\n.jpg"; }, invalid},
        {"installFolder with tab", [](GameProfile& p) { p.installFolder = "Age\tIV"; }, invalid},
        {"executable with DEL", [](GameProfile& p) { p.executable = "game\x7F.exe"; }, invalid},
        {"id with NUL", [](GameProfile& p) { p.id = std::string("aoe4\0", 5); }, invalid},
        {"installFolder with accented letter",
         [](GameProfile& p) { p.installFolder = "Caf\xC3\xA9"; }, ""},
        {"optimization empty", [](GameProfile& p) { p.optimization = ""; }, invalid},
        {"optimization capitalised", [](GameProfile& p) { p.optimization = "None"; }, invalid},
        {"optimization without identity", [](GameProfile& p) { p.optimization = "aoe4-cache-v1"; },
         needsValidated},
    };
    for (const auto& c : cases) {
        GameProfile profile = plainGame();
        c.change(profile);
        EXPECT_EQ(verdict(profile), c.expected) << c.name;
    }
}

TEST(GameProfile, OptimizationRequiresTheValidatedIdentity) {
    struct Case {
        const char* name;
        std::function<void(GameProfile&)> change;
        std::string expected;
    };
    // The title and id are not part of the identity, while the digest, steamID, folder and
    // executable are. "1466861" is all digits, so it passes the field rule and fails the identity
    // check; "x" breaks both, and the field rule is the one reported.
    const Case cases[] = {
        {"identical", [](GameProfile&) {}, ""},
        {"other title and id", [](GameProfile& p) { p.title = "AoE", p.id = "x"; }, ""},
        {"digest missing", [](GameProfile& p) { p.validatedSHA256.reset(); }, needsValidated},
        {"digest differs", [](GameProfile& p) { p.validatedSHA256 = std::string(64, 'a'); },
         needsValidated},
        {"other steamID", [](GameProfile& p) { p.steamID = "1466861"; }, needsValidated},
        {"other folder", [](GameProfile& p) { p.installFolder = "AoE IV"; }, needsValidated},
        {"other executable", [](GameProfile& p) { p.executable = "Game.exe"; }, needsValidated},
        {"rules 1 to 4 come first", [](GameProfile& p) { p.steamID = "x"; }, invalid},
    };
    for (const auto& c : cases) {
        GameProfile profile = GameProfile::aoeIV();
        c.change(profile);
        EXPECT_EQ(verdict(profile), c.expected) << c.name;
    }
}

TEST(GameProfile, LoadingTheCatalog) {
    const auto aoe = profileJSON(GameProfile::aoeIV());
    auto other = profileJSON(plainGame());
    auto otherCase = other;
    // Differs from "other-Game-2" in letter case alone, so ids have to be compared without regard
    // to case to find this duplicate.
    otherCase["id"] = "OTHER-game-2";
    auto nullDigest = other;
    // An explicit null has to read as no digest, not as a decoding error.
    nullDigest["validatedSHA256"] = nullptr;
    auto broken = other;
    broken["id"] = "bad id";

    struct Case {
        const char* name;
        std::string content;
        std::string failure; // "" for success
        // Compared when loading succeeds; the 0 in the failing rows is never looked at.
        size_t count;
    };
    const std::string duplicate = "The game library contains duplicate or missing games.";
    // The whole list is searched for duplicates before any profile is validated: broken, aoe, aoe
    // gives the duplicate message although the invalid profile comes first. The unknown-key row
    // cuts the "{" off the dumped profile with substr(1) and puts {"extra":1, in its place, which
    // leaves one valid object.
    const Case cases[] = {
        {"one profile", nlohmann::json::array({aoe}).dump(), "", 1},
        {"order kept", nlohmann::json::array({other, aoe}).dump(), "", 2},
        {"ids differing only in letter case", nlohmann::json::array({other, aoe, otherCase}).dump(),
         duplicate, 0},
        {"null digest with no optimization", nlohmann::json::array({nullDigest}).dump(), "", 1},
        {"unknown keys ignored", R"([{"extra":1,)" + aoe.dump().substr(1) + "]", "", 1},
        {"empty array", "[]", duplicate, 0},
        {"duplicate id", nlohmann::json::array({aoe, aoe}).dump(), duplicate, 0},
        {"duplicate reported before an invalid profile",
         nlohmann::json::array({broken, aoe, aoe}).dump(), duplicate, 0},
        {"first invalid profile ends the load", nlohmann::json::array({aoe, broken}).dump(),
         invalid, 0},
    };
    for (const auto& c : cases) {
        TempDir resources;
        writeText(resources / "games.json", c.content);
        try {
            const auto profiles = GameProfile::load(resources.path());
            // Reached when load() did not throw, so a row that expected a failure is reported
            // here. A row that expected success but threw fails in the handler, where its "" does
            // not match the message.
            EXPECT_EQ(c.failure, "") << c.name;
            EXPECT_EQ(profiles.size(), c.count) << c.name;
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.description(), c.failure) << c.name;
        }
    }
}

TEST(GameProfile, DecodingErrorsPassThroughFromTheJSONLibrary) {
    auto numberID = profileJSON(GameProfile::aoeIV());
    // A JSON number is not converted to text, even when its digits would make a valid steamID.
    numberID["steamID"] = 1466860;
    auto missingKey = profileJSON(GameProfile::aoeIV());
    missingKey.erase("artwork");
    // In order: a wrong type, a missing key, an object where an array belongs, text that breaks
    // off, and a byte that is not valid UTF-8. The library has different exception types for
    // these, so the check below names their common base.
    const std::string contents[] = {
        nlohmann::json::array({numberID}).dump(),
        nlohmann::json::array({missingKey}).dump(),
        R"({"id": "aoe4"})",
        "[{",
        "\xFF",
    };
    for (const auto& content : contents) {
        TempDir resources;
        writeText(resources / "games.json", content);
        EXPECT_THROW(GameProfile::load(resources.path()), nlohmann::json::exception) << content;
    }
}

TEST(GameProfile, MissingCatalog) {
    TempDir resources;
    try {
        GameProfile::load(resources.path());
        FAIL() << "loaded a missing catalog";
    } catch (const Failure& failure) {
        EXPECT_STREQ(failure.what(), "The game library is missing. Please reinstall this app.");
    }
}
