#include "Core/LibraryScan.h"

#include "Core/Runtime.h"
#include "Core/SteamRemedy.h"
#include "TestSupport.h"

#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>
#ifdef __linux__
#include <sched.h>
#include <sys/mount.h>
#endif

using namespace hollisk;
using namespace testing_support;

namespace {

// A game set up and installed in a data root: ready, as far as the disk says.
void writeReady(const Runtime& runtime) {
    writeText(runtime.root() / "runtime-ready", "runtime-v1\n");
    writeText(runtime.steam(), "");
    writeText(runtime.root() / "steam-sign-in-confirmed", "");
    writeText(runtime.steam().parent_path() / "steamapps/appmanifest_1466860.acf",
              "\"AppState\" { \"StateFlags\" \"4\" }\n");
    writeText(runtime.game(), "validated game");
}

} // namespace

// One look reads everything a refresh shows: the stage (running only with a live session and
// the game tracked), whether Steam runs, the remedy in force, and the Steam following moved on
// by the update log's new lines.
TEST(LibraryScan, OneLookReadsTheStageTheSessionTheUpdateLogAndTheRemedy) {
    TempDir dir;
    const Runtime runtime(dir / "root", dir.path(), GameProfile::aoeIV(), testHost(dir.path()));
    writeReady(runtime);
    const auto legacy = dir / "Pellmora";
    const auto now = std::chrono::steady_clock::now();
    const auto log = steamUpdateLogFile(runtime);
    writeText(log, "[2025-03-11 14:44:21] Update complete, launching...\n"); // an earlier one
    const Followed followed{.steam = SteamFollowing::start(1, log, {}, now)};

    auto scan = LibraryScan::of(runtime, legacy, followed, now);
    EXPECT_EQ(scan.snapshot.stage, GameStage::ready);
    EXPECT_FALSE(scan.steamRunning);
    EXPECT_FALSE(scan.remedy);
    EXPECT_FALSE(scan.legacy);
    ASSERT_TRUE(scan.followed.steam);
    EXPECT_FALSE(scan.followed.steam->log.progress()) << "only what this session adds counts";

    writeText(runtime.steam().parent_path() / "logs/gameprocess_log.txt",
              "[2026-12-13 20:01:12] AppID 1466860 adding PID 412 as a tracked process "
              "\"C:\\Games\\RelicCardinal.exe\"\n");
    EXPECT_EQ(LibraryScan::of(runtime, legacy, {}, now).snapshot.stage, GameStage::ready)
        << "a tracked game without a session is over";

    fs::create_directories(runtime.engine() / "lib/wine");
    fs::copy_file(childProgram(), runtime.engine() / "lib/wine/engine-process");
    const auto session =
        std::make_unique<Background>(runtime.engine() / "lib/wine/engine-process",
                                     std::vector<std::string>{"println", "up", "sleep", "60"});
    ASSERT_EQ(session->readLine(), "up");
    writeRemedy(runtime.remedyFile(), 1);
    std::ofstream(log, std::ios::app) << "[2025-03-11 14:45:00] Downloading (10 of 100 KB)\n";

    scan = LibraryScan::of(runtime, legacy, scan.followed, now + std::chrono::seconds(5));
    EXPECT_EQ(scan.snapshot.stage, GameStage::running);
    EXPECT_TRUE(scan.steamRunning);
    EXPECT_EQ(scan.remedy, std::optional<std::size_t>(1));
    ASSERT_TRUE(scan.followed.steam);
    ASSERT_TRUE(scan.followed.steam->log.progress());
    EXPECT_EQ(scan.followed.steam->log.progress()->received, 10u);
    EXPECT_TRUE(scan.followed.steam->steamSeen);
    EXPECT_EQ(scan.followed.steam->lastLine, now + std::chrono::seconds(5));
}

TEST(LibraryScan, AnUnreadableProcessTableLeavesRunningUndecided) {
    // A game that runs: ready on the disk, its engine live and Steam's log tracking it.
    TempDir dir;
    const Runtime runtime(dir / "root", dir.path(), GameProfile::aoeIV(), testHost(dir.path()));
    writeText(runtime.root() / "runtime-ready", "runtime-v1\n");
    writeText(runtime.root() / "steam-sign-in-confirmed", "");
    writeText(runtime.steam(), "");
    writeText(runtime.game(), "");
    writeText(runtime.steam().parent_path() / "steamapps/appmanifest_1466860.acf",
              "\"AppState\"\n{\n\t\"StateFlags\"\t\t\"4\"\n}\n");
    writeText(runtime.steam().parent_path() / "logs/gameprocess_log.txt",
              "AppID 1466860 adding PID 4242 as a tracked process \"C:\\Age of Empires "
              "IV\\RelicCardinal.exe\"\n");
    const auto engine = runtime.engine() / "lib/wine";
    fs::create_directories(engine);
    fs::copy_file(childProgram(), engine / "game");
    Background game(engine / "game", {"println", "up", "sleep", "60"});
    ASSERT_EQ(game.readLine(), "up");

    const auto seen =
        LibraryScan::of(runtime, dir / "legacy", {}, std::chrono::steady_clock::now());
    EXPECT_EQ(rawValue(seen.snapshot.stage), "running");
    EXPECT_TRUE(seen.steamRunning);
    EXPECT_TRUE(seen.sessionsKnown);

    // The same with /proc covered by an empty disk, in a mount namespace of one thread: the scan
    // says it cannot tell, rather than taking the game for ended.
    std::optional<LibraryScan> blind;
#ifdef __linux__
    std::thread([&] {
        if (::unshare(CLONE_NEWNS) == 0 &&
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
            ::mount("tmpfs", "/proc", "tmpfs", 0, "size=4k") == 0)
            blind = LibraryScan::of(runtime, dir / "legacy", {}, std::chrono::steady_clock::now());
    }).join();
#endif
    if (!blind) GTEST_SKIP() << "cannot cover /proc here (needs root and Linux)";
    EXPECT_FALSE(blind->sessionsKnown);
    EXPECT_EQ(rawValue(blind->snapshot.stage), "ready") << "what the disk alone says";
}
