// Patch day with the real engine: the game's build is not the validated one, and the player
// plays on. The stand-in Steam writes what the game it starts would get of the optimizations.
#include "WineCommands.h"

#include <gtest/gtest.h>

using namespace testing_support;

TEST(WinePlayPlain, SteamRestartsWithoutTheOptimizationsForAnotherBuild) {
    const WineCommands commands;
    const auto root = commands.dir() / "root";
    const auto runtime = commands.runtime(root);
    const auto seen = runtime.steam().parent_path() / "fake-steam-environment.txt";
    // Polls for up to 30 seconds, as Steam may write the file only after the command has returned.
    // The existence check comes first so that a file not yet written is not read. The whole
    // content must match, so what an earlier start left there cannot pass for a later one.
    const auto seenNow = [&](const std::string& expected) {
        return eventually([&] { return fs::exists(seen) && readText(seen) == expected; },
                          std::chrono::seconds(30));
    };
    writeText(root / "license-accepted", "2026-12-13");
    auto outcome = commands.run(root, "setup");
    ASSERT_EQ(outcome.status, 0) << outcome.out;
    EXPECT_TRUE(seenNow("library\r\nHARBEN_SOFTFAULT_GAME\r\nHARBEN_CODE_CACHE_GAME\r\n"
                        "HARBEN_SIDECAR_PATH\r\n"))
        << "Steam opened as usual runs with them: " << readText(seen);

    // Other bytes in the game's file make it a different build; Steam from the setup is still
    // open.
    writeText(runtime.game(), "a build of the next patch");
    outcome = commands.run(root, "play", "tmp-b");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.out.find("has not been validated for the optimizations"), std::string::npos)
        << outcome.out;

    // The refused "play" left that Steam running with the optimizations, so this action has to
    // restart it before the launch.
    outcome = commands.run(root, "play-plain", "tmp-b");
    ASSERT_EQ(outcome.status, 0) << outcome.out;
    EXPECT_NE(outcome.out.find("Restarting Steam without the optimizations…\n"), std::string::npos)
        << outcome.out;
    EXPECT_TRUE(
        outcome.out.ends_with("AoE IV launch requested. Steam may show a confirmation dialog.\n"))
        << outcome.out;
    // A single leftover variable would add a line and fail the exact comparison.
    EXPECT_TRUE(seenNow("launch\r\n")) << "none of the optimization variables: " << readText(seen);
    // The record must follow the restart too: "optimized" is now false.
    EXPECT_EQ(readText(root / "steam-session.json"), R"({"hud":false,"optimized":false})");
    EXPECT_TRUE(runtime.running());

    EXPECT_EQ(commands.run(root, "stop", "tmp-c").status, 0);
    EXPECT_FALSE(runtime.running());
}
