// Commands one after another with the real engine, as a user runs them: the program's own Wine
// steps are never taken for a session, a real session is, and it is found and ended whatever
// temporary folder each command was started with.
#include "WineCommands.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

const std::string hostLine = "Apple Silicon, macOS and Rosetta compatibility checks passed.\n";
const std::string stopped = "Only Vantry's game and Steam environment were stopped.\n";

bool contains(const std::vector<std::string>& names, const std::string& name) {
    return std::ranges::find(names, name) != names.end();
}

} // namespace

TEST(WineCommands, OwnStepsLeaveNoSessionAndARealSessionIsFoundAndEnded) {
    const WineCommands commands;
    const auto root = commands.dir() / "root";
    const auto runtime = commands.runtime(root);

    auto outcome = commands.run(root, "prepare");
    ASSERT_EQ(outcome.status, 0) << outcome.out;
    EXPECT_EQ(commands.processes(root), std::vector<std::string>{})
        << "the server is not left behind";

    // At once: the first one's Wine server must not pass for a session.
    outcome = commands.run(root, "prepare");
    EXPECT_EQ(outcome.status, 0) << outcome.out;
    EXPECT_EQ(
        outcome.out,
        hostLine +
            "Preparing a fresh Windows environment; no existing Steam accounts are imported…\n"
            "The independent runtime is ready.\n");
    EXPECT_FALSE(runtime.running());

    // Setup installs the stand-in Steam with the real engine and opens it. A stale record of an
    // earlier session with the HUD on must not make it think Steam already runs.
    writeText(root / "license-accepted", "2026-12-13");
    writeText(root / "steam-session.json", R"({"hud":true})");
    outcome = commands.run(root, "setup", "tmp-b");
    ASSERT_EQ(outcome.status, 0) << outcome.out;
    EXPECT_EQ(outcome.out.find("Steam is already open"), std::string::npos) << outcome.out;
    EXPECT_EQ(readText(root / "steam-session.json"), R"({"hud":false,"optimized":true})");
    EXPECT_TRUE(runtime.running());
    ASSERT_TRUE(eventually([&] { return contains(commands.processes(root), "steam.exe"); },
                           std::chrono::seconds(30)));
    EXPECT_TRUE(eventually(
        [&] {
            return readText(root / "logs/steam-session.log").find("fake steam client running") !=
                   std::string::npos;
        },
        std::chrono::seconds(10)));

    // Ended from a command started with another temporary folder.
    outcome = commands.run(root, "stop", "tmp-c");
    EXPECT_EQ(outcome.status, 0) << outcome.out;
    EXPECT_EQ(outcome.out, stopped);
    EXPECT_FALSE(runtime.running());
    EXPECT_EQ(commands.processes(root), std::vector<std::string>{});

    // The "steam" action alone, then "stop" from a third folder.
    outcome = commands.run(root, "steam", "tmp-a");
    ASSERT_EQ(outcome.status, 0) << outcome.out;
    EXPECT_EQ(outcome.out,
              hostLine +
                  "Steam launch requested. Initial client updates can take a few minutes.\n");
    EXPECT_TRUE(runtime.running());
    ASSERT_TRUE(eventually([&] { return contains(commands.processes(root), "steam.exe"); },
                           std::chrono::seconds(30)));
    outcome = commands.run(root, "prepare", "tmp-c");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, hostLine + "ERROR: Save and close AoE IV and this app's Steam client "
                                      "before setting up or repairing the environment.\n");
    outcome = commands.run(root, "stop", "tmp-b");
    EXPECT_EQ(outcome.out, stopped);
    EXPECT_FALSE(runtime.running());
}

TEST(WineCommands, ASessionCutOffFromItsServerGetsNoSecondServerAndStopKeepsItsRegistry) {
    const WineCommands commands;
    const auto root = commands.dir() / "root";
    const auto runtime = commands.runtime(root);
    writeText(root / "license-accepted", "2026-12-13");
    auto outcome = commands.run(root, "setup");
    ASSERT_EQ(outcome.status, 0) << outcome.out;
    EXPECT_EQ(fs::status(root).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::status(runtime.prefix()).permissions() & fs::perms::all, fs::perms::owner_all)
        << "Steam's sign-in files live in the prefix";
    ASSERT_TRUE(eventually([&] { return contains(commands.processes(root), "steam.exe"); },
                           std::chrono::seconds(30)));

    // A program of the session changes the registry, which the server holds in memory.
    runtime.run(runtime.wine(),
                {"reg", "add", "HKCU\\Software\\Vantry", "/v", "Kept", "/d", "yes", "/f"},
                runtime.environment(false, true), std::chrono::seconds(60));
    // A cleaner empties Wine's temporary folder under the running session.
    fs::remove_all(commands.wineTemporary());

    auto servers = [&] { return std::ranges::count(commands.processes(root), "wineserver"); };
    for (const char* action : {"steam", "install"}) {
        outcome = commands.run(root, action, "tmp-b");
        EXPECT_EQ(outcome.status, 1) << action;
        EXPECT_NE(outcome.out.find("can no longer reach it"), std::string::npos) << outcome.out;
        EXPECT_NE(outcome.out.find("\"stop\""), std::string::npos) << outcome.out;
        EXPECT_EQ(servers(), 1) << "a second server on the same prefix";
    }

    // Ended without its server's help: by SIGTERM first, on which the server writes the registry.
    outcome = commands.run(root, "stop", "tmp-c");
    EXPECT_EQ(outcome.status, 0) << outcome.out;
    EXPECT_EQ(outcome.out, stopped);
    EXPECT_EQ(commands.processes(root), std::vector<std::string>{});
    const auto registry = readText(runtime.prefix() / "user.reg");
    EXPECT_NE(registry.find("[Software\\\\Vantry]"), std::string::npos);
    EXPECT_NE(registry.find("\"Kept\"=\"yes\""), std::string::npos);
}
