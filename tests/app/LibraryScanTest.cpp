#include "App/LibraryScan.h"

#include "TestSupport.h"

#include <gtest/gtest.h>
#include <optional>
#include <thread>
#ifdef __linux__
#include <sched.h>
#include <sys/mount.h>
#endif

using namespace hollisk;
using namespace testing_support;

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

    const auto seen = LibraryScan::of(runtime, dir / "legacy");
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
            blind = LibraryScan::of(runtime, dir / "legacy");
    }).join();
#endif
    if (!blind) GTEST_SKIP() << "cannot cover /proc here (needs root and Linux)";
    EXPECT_FALSE(blind->sessionsKnown);
    EXPECT_EQ(rawValue(blind->snapshot.stage), "ready") << "what the disk alone says";
}
