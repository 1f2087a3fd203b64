#include "Core/SteamRemedy.h"

#include "Core/SteamObservations.h"
#include "TestSupport.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>
#include <sys/stat.h>

using namespace hollisk;
using namespace testing_support;
using namespace std::chrono_literals;

TEST(SteamRemedy, TheTableIsTakenInOrderAndItsSwitchesAddUp) {
    const auto table = steamRemedies();
    ASSERT_GE(table.size(), 2u);
    EXPECT_EQ(nextRemedy(std::nullopt), 0u);
    for (size_t row = 0; row + 1 < table.size(); ++row)
        EXPECT_EQ(nextRemedy(row), row + 1);
    EXPECT_EQ(nextRemedy(table.size() - 1), table.size() - 1) << "the last stays";

    EXPECT_TRUE(remedySwitches(std::nullopt).empty()) << "the plain start has none";
    std::vector<std::string> expected;
    for (size_t row = 0; row < table.size(); ++row) {
        EXPECT_EQ(remedyNamed(table[row].name), row);
        if (!table[row].steamSwitch.empty()) expected.emplace_back(table[row].steamSwitch);
        EXPECT_EQ(remedySwitches(row), expected) << table[row].name;
        EXPECT_FALSE(table[row].said.empty());
    }
    EXPECT_FALSE(remedyNamed(""));
    EXPECT_FALSE(remedyNamed("Browser-Cache"));
}

TEST(SteamRemedy, TheRememberedRemedyIsReadDefensively) {
    TempDir dir;
    const auto file = dir / "steam-remedy.json";
    struct Case {
        const char* name;
        std::optional<std::string> content; // none: no file
        std::optional<size_t> remedy;
    };
    const Case cases[] = {
        {"no file", std::nullopt, std::nullopt},
        {"the first row", R"({"remedy":"browser-cache"})", 0},
        {"the second row", R"({"remedy":"single-process"})", 1},
        {"empty", "", std::nullopt},
        {"not JSON", "browser-cache", std::nullopt},
        {"an array", R"(["browser-cache"])", std::nullopt},
        {"a number", R"({"remedy":0})", std::nullopt},
        {"an unknown name", R"({"remedy":"format-disk"})", std::nullopt},
        {"another key beside it", R"({"remedy":"browser-cache","more":1})", std::nullopt},
        {"cut short", R"({"remedy":"browser-ca)", std::nullopt},
        {"far too large", R"({"remedy":")" + std::string(100000, 'x') + R"("})", std::nullopt},
        {"invalid UTF-8", "{\"remedy\":\"\xff\xfe\"}", std::nullopt},
    };
    for (const auto& c : cases) {
        fs::remove(file);
        if (c.content) writeText(file, *c.content);
        EXPECT_EQ(readRemedy(file), c.remedy) << c.name;
    }
    fs::remove(file);
    fs::create_directory(file);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(readRemedy(file)) << "a folder in its place";
    const auto logged = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(logged.starts_with("files: ") && logged.find(file.string()) != std::string::npos)
        << "what could not be read leaves a trace: " << logged;
    fs::remove(file);
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    EXPECT_FALSE(readRemedy(file)) << "a FIFO in its place is not waited on";
    fs::remove(file);

    for (size_t row = 0; row < steamRemedies().size(); ++row) {
        writeRemedy(file, row);
        EXPECT_EQ(readRemedy(file), row);
    }
    writeRemedy(file, std::nullopt);
    EXPECT_FALSE(fs::exists(file));
    writeRemedy(file, std::nullopt);
    EXPECT_FALSE(fs::exists(file)) << "forgetting twice is no error";
}

TEST(SteamRemedy, ClearingTheBrowserCacheTouchesNothingElse) {
    TempDir dir;
    const auto prefix = dir / "prefix";
    const auto steam = prefix / "drive_c/Program Files (x86)/Steam";
    const auto user = prefix / "drive_c/users/player";
    const auto outside = dir / "outside";
    // What a remedy must never touch: the game, userdata, the sign-in files, Steam's program
    // files, the Windows user's other files, and whatever a link in a cache's place leads to.
    writeText(steam / "steam.exe", "client");
    writeText(steam / "bin/cef/cef.win7x64/steamwebhelper.exe", "helper");
    writeText(steam / "steamapps/common/Age of Empires IV/RelicCardinal.exe", "game");
    writeText(steam / "steamapps/appmanifest_1466860.acf", "manifest");
    writeText(steam / "userdata/123/config/localconfig.vdf", "user settings");
    writeText(steam / "config/loginusers.vdf", "accounts");
    writeText(steam / "config/config.vdf", "sign-in");
    writeText(steam / "ssfn0123456789", "sentry");
    writeText(user / "Documents/My Games/save.dat", "save");
    writeText(user / "AppData/Local/Other/htmlcache/keep", "another program's cache");
    writeText(outside / "userdata-elsewhere/keep", "not Steam's cache");
    // The caches.
    writeText(steam / "config/htmlcache/Cache/data_0", "cache");
    writeText(steam / "config/htmlcache/Local Storage/leveldb/000003.log", "cache");
    writeText(user / "AppData/Local/Steam/htmlcache/Cache/index", "cache");
    writeText(user / "AppData/Local/Steam/htmlcache/GPUCache/data_1", "cache");
    // A second user whose cache is a link to a folder outside: the link goes, not its target.
    fs::create_directories(prefix / "drive_c/users/linked/AppData/Local/Steam");
    fs::create_directory_symlink(outside / "userdata-elsewhere",
                                 prefix / "drive_c/users/linked/AppData/Local/Steam/htmlcache");
    // A user folder that is itself a link leads outside the prefix: left alone.
    writeText(outside / "roaming-user/AppData/Local/Steam/htmlcache/keep", "outside the prefix");
    fs::create_directory_symlink(outside / "roaming-user", prefix / "drive_c/users/roaming");

    auto expected = treeContents(dir.path());
    std::erase_if(expected, [](const auto& entry) {
        const auto& name = entry.first;
        return name.starts_with("prefix/drive_c/Program Files (x86)/Steam/config/htmlcache") ||
               name.starts_with("prefix/drive_c/users/player/AppData/Local/Steam/htmlcache") ||
               name == "prefix/drive_c/users/linked/AppData/Local/Steam/htmlcache";
    });

    for (int time = 0; time < 2; ++time) {
        clearBrowserCache(prefix);
        EXPECT_EQ(treeContents(dir.path()), expected) << "clearing, time " << time + 1;
    }
    EXPECT_NO_THROW(clearBrowserCache(dir / "no prefix"));
}

TEST(SteamObservations, AreKeptAndReadDefensively) {
    TempDir dir;
    const auto file = dir / "steam-watch.json";
    SteamObservation first{
        1765700000, "", "no-window", {{0ms, "client-start"}, {181s, "no-window"}}};
    SteamObservation later{1765700600,
                           "browser-cache",
                           "window-up",
                           {{0ms, "client-start"}, {4s, "helper-start"}, {34s, "window-up"}}};
    recordObservation(file, first);
    recordObservation(file, later);
    EXPECT_EQ(readObservations(file), (std::vector{first, later}));

    for (int n = 0; n < 10; ++n)
        recordObservation(file, {first.started + n, "", "ended", {}});
    const auto kept = readObservations(file);
    ASSERT_EQ(kept.size(), 8u) << "the last eight";
    EXPECT_EQ(kept.front().started, first.started + 2);
    EXPECT_EQ(kept.back().started, first.started + 9);

    EXPECT_EQ(describe(later), "2025-12-14 08:23:20 UTC, browser-cache: window-up +0s "
                               "client-start +4s helper-start +34s window-up");

    const std::string good =
        R"({"started":1765700000,"remedy":"","outcome":"no-window","signals":[[0,"client-start"]]})";
    struct Case {
        const char* name;
        std::string text;
        size_t sessions;
    };
    const Case cases[] = {
        {"well-formed", R"({"sessions":[)" + good + "]}", 1},
        {"the game seen running",
         R"({"sessions":[{"started":1,"remedy":"","outcome":"game-running","signals":[[0,"busy"]]}]})",
         1},
        {"not JSON", "sessions", 0},
        {"no sessions", "{}", 0},
        {"sessions not a list", R"({"sessions":{}})", 0},
        {"a damaged entry beside a good one", R"({"sessions":[{"started":1},)" + good + "]}", 1},
        {"an unknown outcome",
         R"({"sessions":[{"started":1,"remedy":"","outcome":"/Users/me","signals":[]}]})", 0},
        {"an unknown remedy",
         R"({"sessions":[{"started":1,"remedy":"x","outcome":"ended","signals":[]}]})", 0},
        {"an unknown signal",
         R"({"sessions":[{"started":1,"remedy":"","outcome":"ended","signals":[[0,"me"]]}]})", 0},
        {"a negative time",
         R"({"sessions":[{"started":1,"remedy":"","outcome":"ended","signals":[[-1,"ended"]]}]})",
         0},
        {"a time past any watch",
         R"({"sessions":[{"started":1,"remedy":"","outcome":"ended","signals":[[1e30,"ended"]]}]})",
         0},
        {"a huge time",
         R"({"sessions":[{"started":1,"remedy":"","outcome":"ended","signals":[[18446744073709551615,"ended"]]}]})",
         0},
        {"a negative start",
         R"({"sessions":[{"started":-5,"remedy":"","outcome":"ended","signals":[]}]})", 0},
        {"an extra key",
         R"({"sessions":[{"started":1,"remedy":"","outcome":"ended","signals":[],"x":1}]})", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseObservations(c.text).size(), c.sessions) << c.name;
    writeText(file, "{\"sessions\":[" + std::string(70000, ' ') + good + "]}");
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(readObservations(file).empty()) << "far too large";
    const auto logged = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(logged.starts_with("files: ") && logged.find(file.string()) != std::string::npos)
        << "what could not be read leaves a trace: " << logged;
}

TEST(SteamObservations, TwoWritersAtOnceLoseNothing) {
    // The `watch` command and the window each add what they saw, in processes of their own; the
    // two writers here start at one instant and fill the eight places between them.
    for (int trial = 0; trial < 5; ++trial) {
        TempDir dir;
        const auto file = dir / "steam-watch.json";
        const auto go = dir / "go";
        std::vector<std::unique_ptr<Background>> writers;
        for (const char* first : {"1000", "2000"})
            writers.push_back(std::make_unique<Background>(
                VANTRY_OBSERVATION_WRITER,
                std::vector<std::string>{file.string(), first, "4", go.string()}));
        writeText(go, "");
        for (auto& writer : writers)
            EXPECT_EQ(writer->wait(), 0) << "trial " << trial;
        std::set<std::int64_t> started;
        for (const auto& observation : readObservations(file))
            started.insert(observation.started);
        EXPECT_EQ(started, (std::set<std::int64_t>{1000, 1001, 1002, 1003, 2000, 2001, 2002, 2003}))
            << "trial " << trial;
        EXPECT_EQ(listFolder(dir.path()),
                  (std::vector<std::string>{"go", "steam-watch.json", "steam-watch.lock"}))
            << "trial " << trial << ": no temporary left";
    }
}
