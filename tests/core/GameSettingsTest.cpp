/*
 * Puts a single path into one state after another and checks what GameSettings::read makes of it:
 * anything it cannot take whole gives the default settings, and whatever write stores reads back
 * equal.
 */
#include "Core/GameSettings.h"

#include "TestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace hollisk;
using namespace testing_support;

TEST(GameSettings, TheChoiceIsReadDefensivelyAndKeptWhole) {
    TempDir dir;
    const auto file = dir / "game-settings.json";
    const GameSettings off;
    const GameSettings both{.retina = true, .commandIsCtrl = true};
    struct Case {
        const char* name;
        std::optional<std::string> content; // none: no file
        GameSettings read;
    };
    // One wrong type discards the whole file: the string for retina also loses the valid
    // commandIsCtrl beside it, while an unknown key such as later costs nothing.
    const Case cases[] = {
        {"no file", std::nullopt, off},
        {"both on", R"({"commandIsCtrl":true,"retina":true})", both},
        {"one named", R"({"retina":true})", {.retina = true}},
        {"another key beside them", R"({"retina":true,"later":1})", {.retina = true}},
        {"empty", "", off},
        {"not JSON", "retina", off},
        {"an array", "[true,true]", off},
        {"a string for a boolean", R"({"retina":"yes","commandIsCtrl":true})", off},
        {"cut short", R"({"retina":tr)", off},
        {"far too large", R"({"retina":true,"x":")" + std::string(100000, 'x') + R"("})", off},
    };
    for (const auto& c : cases) {
        fs::remove(file);
        if (c.content) writeText(file, *c.content);
        EXPECT_EQ(GameSettings::read(file), c.read) << c.name;
    }
    fs::remove(file);
    fs::create_directory(file);
    EXPECT_EQ(GameSettings::read(file), off) << "a folder in its place";
    fs::remove(file);
    // A plain blocking open of a FIFO for reading waits for a writer, and none comes here, so a
    // read that opened it that way would hang the test.
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    EXPECT_EQ(GameSettings::read(file), off) << "a FIFO in its place is not waited on";
    fs::remove(file);

    for (const GameSettings settings :
         {both, off, GameSettings{.retina = true}, GameSettings{.commandIsCtrl = true}}) {
        // Nothing removes the file between passes, so the later three writes must replace what is
        // there.
        settings.write(file);
        EXPECT_EQ(GameSettings::read(file), settings);
    }
}
