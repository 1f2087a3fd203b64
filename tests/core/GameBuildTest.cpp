// The game executable's digest, kept by the executable's size and modification time.
#include "Core/GameBuild.h"

#include "Core/Digest.h"
#include "Core/Runtime.h"
#include "TestSupport.h"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace hollisk;
using namespace testing_support;
using namespace std::chrono_literals;

namespace {

// A cache that holds `sha` for the executable as it is now: what a kept digest looks like.
void keepDigest(const fs::path& cache, const std::string& sha) {
    // The cache must already hold a JSON object, since parse throws on anything else. Replacing
    // just this one member leaves the rest as cachedDigest wrote it, so the entry goes on matching
    // the executable.
    auto object = nlohmann::json::parse(readText(cache));
    object["sha256"] = sha;
    writeText(cache, object.dump());
}

} // namespace

TEST(GameBuild, DigestIsComputedOncePerChangeOfTheExecutable) {
    const std::string kept(64, 'a'); // no file has it: seen only when the cache answers
    struct Case {
        const char* name;
        std::function<void(const fs::path& game, const fs::path& cache)> change;
        bool fromCache;
    };
    // Each change runs after the planted digest is in place. The last two spoil the cache and
    // leave the game alone: text that does not parse, and JSON whose digest is no digest, must
    // both lead to a new computation and not to an error.
    const Case cases[] = {
        {"unchanged", [](const fs::path&, const fs::path&) {}, true},
        {"another size", [](const fs::path& game, const fs::path&) { writeText(game, "patched!"); },
         false},
        {"same size, newer",
         [](const fs::path& game, const fs::path&) {
             // "patch" is as long as "build", five bytes, so the size cannot tell them apart. The
             // time is moved an hour on because two writes in quick succession might carry the
             // same one.
             writeText(game, "patch");
             fs::last_write_time(game, fs::last_write_time(game) + 1h);
         },
         false},
        {"garbled cache", [](const fs::path&, const fs::path& cache) { writeText(cache, "{"); },
         false},
        {"not a digest",
         [](const fs::path&, const fs::path& cache) { keepDigest(cache, "../../etc"); }, false},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const auto game = dir / "RelicCardinal.exe";
        const auto cache = dir / "game-digest.json";
        writeText(game, "build");
        // This first call also creates the cache file that keepDigest reads and edits next.
        EXPECT_EQ(cachedDigest(game, cache, true), digest(game)) << c.name;
        keepDigest(cache, kept);
        c.change(game, cache);
        EXPECT_EQ(cachedDigest(game, cache, true), c.fromCache ? kept : digest(game)) << c.name;
        EXPECT_EQ(cachedDigest(game, cache, true), c.fromCache ? kept : digest(game))
            << c.name << ": kept after it was computed again";
    }
}

TEST(GameBuild, ReadOnlyLooksKeepNothingAndAMissingGameFails) {
    TempDir dir;
    const auto game = dir / "RelicCardinal.exe";
    writeText(game, "build");
    // With false as the last argument the digest is still returned, but no cache file may appear.
    EXPECT_EQ(cachedDigest(game, dir / "game-digest.json", false), digest(game));
    EXPECT_FALSE(fs::exists(dir / "game-digest.json"));
    EXPECT_THROW(cachedDigest(dir / "missing.exe", dir / "game-digest.json", true),
                 fs::filesystem_error);
}

TEST(GameBuild, TheWindowsLookAtTheBuildAndAtSteam) {
    TempDir dir;
    auto profile = GameProfile::aoeIV();
    // Built anew at each call, so every look below gets the profile as it stands at that moment.
    const auto runtime = [&] {
        return Runtime(dir / "root", dir.path(), profile, testHost(dir.path()));
    };
    writeText(runtime().game(), "build");
    // No real digest is sixty-four times the same letter here, so the installed build counts as
    // one that was not validated.
    profile.validatedSHA256 = std::string(64, 'e');
    EXPECT_EQ(BuildLook::of(runtime(), true, false), (BuildLook{.unvalidated = true}));
    EXPECT_EQ(BuildLook::of(runtime(), false, false), BuildLook{}) << "not installed: no digest";
    profile.validatedSHA256 = digest(runtime().game());
    EXPECT_EQ(BuildLook::of(runtime(), true, false), BuildLook{});
    profile.validatedSHA256.reset();
    EXPECT_EQ(BuildLook::of(runtime(), true, false), BuildLook{}) << "nothing to validate against";

    writeText(dir / "root/steam-session.json", R"({"hud":false,"optimized":false})");
    // The validated digest was reset above, so the session record alone decides this look. The
    // same record counts for nothing when the last argument is false.
    EXPECT_EQ(BuildLook::of(runtime(), true, true), (BuildLook{.optimizationsOff = true}));
    EXPECT_EQ(BuildLook::of(runtime(), true, false), BuildLook{}) << "a record of no session";
    // Without the "optimized" member nothing says that optimizations were off, so the look stays
    // the default one.
    writeText(dir / "root/steam-session.json", R"({"hud":false})");
    EXPECT_EQ(BuildLook::of(runtime(), true, true), BuildLook{}) << "an earlier version's record";
}
