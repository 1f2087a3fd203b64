// The real engine from Debian's Wine: installed into a data root, a real session found alive,
// followed through Steam's process log, and stopped.
#include "Core/Runtime.h"
#include "Core/SessionTracking.h"
#include "TestSupport.h"
#include "WineCommands.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>

using namespace hollisk;
using namespace testing_support;

TEST(WineSession, InstallTrackAndStopARealSession) {
    TempDir dir;
    for (const char* folder : {"home", "tmp"})
        fs::create_directories(dir / folder);
    const ScopedEnvironment isolated({{"HOME", (dir / "home").string()},
                                      {"TMPDIR", (dir / "tmp").string()},
                                      {"USER", "vantry-test"}});
    const Runtime runtime(dir / "root", builtResources(), GameProfile::aoeIV(),
                          testHost(dir.path()));

    ::testing::internal::CaptureStdout();
    runtime.ensureCurrentEngine();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Updating game components. Steam, games and saves will stay in place…\n"
              "Game components updated. The previous engine has been retained for recovery.\n");
    EXPECT_FALSE(runtime.running());

    // Boot the prefix first, so the session below is a plain one and not Wine's first start.
    const auto env = runtime.environment(false, true);
    runtime.run(runtime.wine(), {"cmd.exe", "/c", "echo", "booted"}, env,
                std::chrono::seconds(180));
    runtime.run(runtime.server(), {"-w"}, env, std::chrono::seconds(60));

    // A 64-bit Windows program of the engine that lives for a minute.
    const int output = ::open((dir / "session.log").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    const pid_t session = spawnProcess(
        runtime.wine(), {"cmd.exe", "/c", "ping", "-n", "60", "127.0.0.1"}, env, output);
    ::close(output);
    EXPECT_TRUE(runtime.running()) << "the loader alone is already part of the session";
    // Once the program has started its server, "stop" has something to end.
    ASSERT_TRUE(eventually(
        [&] {
            return std::ranges::count(sessionProcesses(runtime.root()), "wineserver",
                                      &SessionProcess::name) == 1;
        },
        std::chrono::seconds(60)));

    EXPECT_FALSE(isGameRunning(runtime)) << "alive, but Steam tracks no game";
    writeText(runtime.steam().parent_path() / "logs/gameprocess_log.txt",
              "AppID 1466860 adding PID 120 as a tracked process \"RelicCardinal.exe\"\n");
    EXPECT_TRUE(isGameRunning(runtime));

    ::testing::internal::CaptureStdout();
    runtime.stop();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Only Vantry's game and Steam environment were stopped.\n");
    EXPECT_FALSE(runtime.running());
    EXPECT_TRUE(eventually([&] { return sessionProcesses(runtime.root()).empty(); },
                           std::chrono::seconds(10)));
    EXPECT_FALSE(isGameRunning(runtime));
    ::waitpid(session, nullptr, 0);

    // Current now: nothing to do, nothing printed.
    ::testing::internal::CaptureStdout();
    runtime.ensureCurrentEngine();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}
