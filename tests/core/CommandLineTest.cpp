/*
 * Checks two lookups over a plain argument vector: argument gives the string right after the first
 * exact match of a flag, and hasFlag tells whether the flag is there at all.
 */
#include "Core/CommandLine.h"

#include <gtest/gtest.h>

using namespace hollisk;

TEST(CommandLine, ArgumentLookup) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        const char* flag;
        // Empty both when the flag is absent and when nothing follows it, so a caller cannot tell
        // these two apart from the result.
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"absent", {"--hud"}, "--game", std::nullopt},
        {"value follows", {"--game", "aoe4"}, "--game", "aoe4"},
        {"last argument has no value", {"--command", "check", "--game"}, "--game", std::nullopt},
        {"value taken even when it looks like a flag", {"--game", "--hud"}, "--game", "--hud"},
        {"first occurrence wins", {"--game", "a", "--game", "b"}, "--game", "a"},
        {"exact match only", {"--Game", "x", "--game=y"}, "--game", std::nullopt},
        {"any order", {"--hud", "--data-root", "/r", "--command", "stop"}, "--command", "stop"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(argument(c.arguments, c.flag), c.expected) << c.name;
}

TEST(CommandLine, FlagAnywhere) {
    const std::vector<std::string> arguments{"--hud", "--command", "play"};
    EXPECT_TRUE(hasFlag(arguments, "--hud"));
    // Matching is case-sensitive, as in the lookup above, where --Game does not answer to --game.
    EXPECT_FALSE(hasFlag(arguments, "--HUD"));
}
