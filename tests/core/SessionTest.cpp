/*
 * Starts real processes laid out like a Wine session and checks which count as running, which
 * stop() ends and when requireIdle() refuses. processAt copies the test child to the path under
 * test and gives it a Windows program to show, so a process is judged by its location, arguments
 * and owner. FakeServer puts a script in the wineserver's place that answers from two files, so
 * install() must come before the call under test. The last test asks the housekeeping rule
 * directly, without processes.
 */
#include "Core/Failure.h"
#include "Core/Runtime.h"
#include "Core/SessionTracking.h"
#include "FakeEngine.h"
#include "TestSupport.h"

#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace hollisk;
using namespace testing_support;

namespace {

const std::string stopped = "Only Vantry's game and Steam environment were stopped.\n";
const std::string steamProgram = "C:\\Program Files (x86)\\Steam\\steam.exe";
const std::string servicesProgram = "C:\\windows\\system32\\services.exe";

// A copy of the test child at `program` (inside the data root or elsewhere) that shows a Windows
// program among its arguments, as Wine's processes do, and sleeps a minute. Run as another user
// through setpriv when `otherUser` is set.
std::unique_ptr<Background> processAt(const fs::path& program, const std::string& windows,
                                      bool otherUser = false, bool ignoresTerm = false) {
    fs::create_directories(program.parent_path());
    fs::copy_file(childProgram(), program, fs::copy_options::overwrite_existing);
    // The order matters: the Windows name and the ignored SIGTERM are in place before "up" is
    // printed, so a caller that has seen "up" can inspect or signal the process at once.
    std::vector<std::string> steps = {"as", windows};
    if (ignoresTerm) steps.push_back("ignore-term");
    steps.insert(steps.end(), {"println", "up", "sleep", "60"});
    std::unique_ptr<Background> process;
    if (otherUser) {
        // Puts setpriv's options and the program in front of the program's own steps. setpriv then
        // replaces itself with that program, so the pid held by Background is the one under test.
        steps.insert(steps.begin(),
                     {"--reuid=65534", "--regid=65534", "--clear-groups", program.string()});
        process = std::make_unique<Background>("/usr/bin/setpriv", steps);
    } else {
        process = std::make_unique<Background>(program, steps);
    }
    // Waits for the child to report, because a process inspected any earlier might not show its
    // Windows program yet.
    if (process->readLine() != "up") throw std::runtime_error("the process did not start");
    return process;
}

// Lets other users reach a program inside the test's private temporary folder.
void openToOthers(const fs::path& from, const fs::path& to) {
    // Walks from the program's folder up to and including `from`: for /tmp/t and /tmp/t/root/bin/x
    // it opens bin, root and t, and stops at /tmp. `to` must lie below `from`, or the walk never
    // meets its end. Each folder on the way needs execute permission, since one closed parent is
    // enough to block access.
    for (auto folder = to.parent_path(); folder != from.parent_path();
         folder = folder.parent_path())
        fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read |
                                    fs::perms::others_exec);
}

// A wineserver that records its calls beside itself and does what the files "w" and "k" say.
class FakeServer : public ::testing::Test {
  protected:
    TempDir dir;
    Runtime runtime{dir / "root", dir.path(), GameProfile::aoeIV(), testHost(dir.path())};
    // Worked out once, while there is no selection file, so it is the bin folder of the plain
    // "engine". It must stay below runtime, which it reads.
    fs::path bin = runtime.engine() / "bin";

    void install(const std::string& onWait, int killStatus) {
        // Each call appends its option and WINEPREFIX to "calls", which gives both the order and
        // the prefix used. For -w the script replaces itself with the command in "w", so "sleep
        // 30" hangs as the very process that was started. For -k it exits with the number in "k".
        writeScript(runtime.server(), "here=$(dirname \"$0\")\n"
                                      "echo \"$1 $WINEPREFIX\" >> \"$here/calls\"\n"
                                      "case \"$1\" in\n  -w) exec $(cat \"$here/w\") ;;\n"
                                      "  -k) exit $(cat \"$here/k\") ;;\nesac");
        writeText(bin / "w", onWait);
        writeText(bin / "k", std::to_string(killStatus));
    }
    // A server that was never called has written no file, which reads as no calls.
    std::string calls() { return fs::exists(bin / "calls") ? readText(bin / "calls") : ""; }
};

} // namespace

// Counting as running and being ended by stop are separate questions. The server and Wine's own
// services do not make a session, yet stop has to clear them away. Processes outside the root's
// engine folders, or owned by another user, are neither counted nor touched.
TEST(Session, WhatCountsAndWhatStopEnds) {
    struct Case {
        const char* name;
        const char* location; // of the program, from the data root's parent
        std::string windows;  // the Windows program it shows
        bool otherUser = false;
        bool ignoresTerm = false;
        bool running;
        bool endedByStop;
    };
    // An engine folder is "engine" or begins with "engine-", directly below the data root. So
    // engine-9.0 belongs although it is not the selected engine, while engineering, inner/engine
    // and root-other do not. Being a Steam process is not enough without the right location, as
    // tools/sleep shows.
    const Case cases[] = {
        {"Steam under the engine", "root/engine/lib/wine/wine-preloader", steamProgram, false,
         false, true, true},
        {"the game under an older engine", "root/engine-9.0/lib/wine/wine-preloader",
         "C:\\Program Files (x86)\\Steam\\steamapps\\common\\Age of Empires IV\\RelicCardinal.exe",
         false, false, true, true},
        {"an installer that ignores SIGTERM", "root/engine/lib/wine/wine-preloader",
         "Z:\\root\\downloads\\SteamSetup.exe", false, true, true, true},
        {"the server alone", "root/engine/lib/wine/wineserver", "", false, false, false, true},
        {"Wine's services alone", "root/engine/lib/wine/wine-preloader", servicesProgram, false,
         false, false, true},
        {"a look-alike of Wine's services outside the Windows folder",
         "root/engine/lib/wine/wine-preloader", "C:\\games\\services.exe", false, false, true,
         true},
        {"a program elsewhere under the data root", "root/tools/sleep", steamProgram, false, false,
         false, false},
        {"a nested data root's engine", "root/inner/engine/lib/wine/wine-preloader", steamProgram,
         false, false, false, false},
        {"a sibling whose name begins the same", "root-other/engine/lib/wine/wine-preloader",
         steamProgram, false, false, false, false},
        {"the engine folder's name without a dash", "root/engineering/bin/tool", steamProgram,
         false, false, false, false},
        {"another user's process under the engine", "root/engine/lib/wine/wine-preloader",
         steamProgram, true, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const Runtime runtime(dir / "root", dir.path(), GameProfile::aoeIV(), testHost(dir.path()));
        fs::create_directories(runtime.root());
        if (c.otherUser) {
            if (::geteuid() != 0) {
                GTEST_LOG_(INFO) << c.name << ": needs root to start another user's process";
                continue;
            }
            // The folders have to exist before their permissions can be changed; processAt then
            // finds them in place and adds the program.
            fs::create_directories((dir / c.location).parent_path());
            openToOthers(dir.path(), dir / c.location);
        }
        auto process = processAt(dir / c.location, c.windows, c.otherUser, c.ignoresTerm);
        EXPECT_EQ(runtime.running(), c.running);

        // No server script is installed in this test, so the processes that end here do so by
        // signal.
        const auto stop = attempt([&] { runtime.stop(); });
        EXPECT_EQ(stop.failure, "");
        EXPECT_EQ(stop.out, c.endedByStop ? stopped : "");
        if (c.endedByStop) {
            // Asked to end first; only one that ignores it is killed.
            EXPECT_EQ(process->wait(), 128 + (c.ignoresTerm ? SIGKILL : SIGTERM));
        } else {
            EXPECT_TRUE(processAlive(process->pid())) << "stop ended it";
        }
        // Holds for the survivors too, because they never counted as part of the session.
        EXPECT_FALSE(runtime.running());
    }
}

TEST_F(FakeServer, NoServerAndNothingRunningMeansNothingToStop) {
    EXPECT_FALSE(runtime.running());
    const auto stop = attempt([&] { runtime.stop(); });
    EXPECT_EQ(stop.out, "");
    EXPECT_EQ(stop.failure, "");
    // A run of any command leaves a log, so an absent logs folder shows that no server command was
    // tried.
    EXPECT_FALSE(fs::exists(runtime.logs())) << "nothing was started";
}

TEST_F(FakeServer, TheServerIsAskedFirstWhenItRuns) {
    install("true", 0);
    // This is a test child that merely sits under the server's name; the script from install() is
    // what receives the -k and -w calls.
    auto server = processAt(runtime.engine() / "lib/wine/wineserver", "");
    const auto stop = attempt([&] { runtime.stop(); });
    EXPECT_EQ(stop.out, stopped);
    const std::string prefix = runtime.prefix().string();
    // The request to end must precede the wait, and both must name this data root's prefix, or
    // another Wine session could be addressed.
    EXPECT_EQ(calls(), "-k " + prefix + "\n-w " + prefix + "\n");
    EXPECT_EQ(server->wait(), 128 + SIGTERM) << "then ended by signal, since -k was a fake";
}

TEST_F(FakeServer, AServerThatFailsOrHangsIsEndedBySignal) {
    // An unreachable server (its temporary folder removed) or a hung one: stop still ends the
    // session, and succeeds only once nothing of it is left.
    struct Case {
        const char* name;
        std::string onWait;
        int killStatus;
    };
    const Case cases[] = {
        {"kill fails", "true", 2},
        {"wait fails", "false", 0},
        {"wait hangs", "sleep 30", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        install(c.onWait, c.killStatus);
        auto steam = processAt(runtime.engine() / "lib/wine/wine-preloader", steamProgram);
        const auto stop = attempt([&] { runtime.stop(); });
        EXPECT_EQ(stop.failure, "");
        EXPECT_EQ(stop.out, stopped);
        // The child would otherwise sleep for a minute and end by itself, so 143 shows that stop
        // signalled it.
        EXPECT_EQ(steam->wait(), 128 + SIGTERM);
    }
}

TEST_F(FakeServer, OnlyWineHousekeepingLeftIsEndedInsteadOfRefused) {
    install("true", 0);
    auto services = processAt(runtime.engine() / "lib/wine/wine-preloader", servicesProgram);
    EXPECT_FALSE(runtime.running());
    // Called without attempt(), so a refusal would throw and fail the test; the wait below then
    // shows that the services process was ended.
    runtime.requireIdle();
    EXPECT_EQ(services->wait(), 128 + SIGTERM);

    auto steam = processAt(runtime.engine() / "lib/wine/wine-preloader", steamProgram);
    // The Steam process counts as running, so the same call now refuses with a message and ends
    // nothing.
    EXPECT_EQ(attempt([&] { runtime.requireIdle(); }).failure,
              "Save and close AoE IV and this app's Steam client before setting up or "
              "repairing the environment.");
    EXPECT_TRUE(processAlive(steam->pid())) << "a session of the user's is never ended for it";
}

TEST(SessionTracking, HousekeepingIsWineOwnProgramsOnly) {
    struct Case {
        const char* executable;
        std::vector<std::string> arguments;
        bool housekeeping;
    };
    // The server is known by its executable, the rest by a Windows path in the system folder,
    // compared without regard to case or slash direction. A matching file name elsewhere, as in
    // C:\Steam\explorer.exe, is not enough. When the first argument is still the loader, the next
    // one decides; with no Windows program to judge, the answer is false, so an unknown process is
    // not taken for housekeeping.
    const Case cases[] = {
        {"/r/engine/lib/wine/wineserver", {"/r/engine/lib/wine/wineserver"}, true},
        {"/r/engine/lib/wine/wine-preloader", {"C:\\windows\\system32\\services.exe"}, true},
        {"/r/engine/lib/wine/wine-preloader",
         {"C:\\windows\\system32\\explorer.exe", "/desktop"},
         true},
        {"/r/engine/lib/wine/wine-preloader", {"C:\\WINDOWS\\SYSTEM32\\WINEDEVICE.EXE"}, true},
        {"/r/engine/lib/wine/wine-preloader", {"C:/windows/system32/plugplay.exe"}, true},
        // Just started by the loader, before Wine shows the Windows program first.
        {"/r/engine/lib/wine/wine-preloader",
         {"/r/engine/lib/wine/wine", "C:\\windows\\system32\\wineboot.exe", "--init"},
         true},
        {"/r/engine/lib/wine/wine-preloader",
         {"C:\\Program Files (x86)\\Steam\\steam.exe", "-applaunch", "1466860"},
         false},
        {"/r/engine/lib/wine/wine-preloader", {"C:\\Steam\\explorer.exe"}, false},
        {"/r/engine/lib/wine/wine-preloader", {"/r/engine/lib/wine/wine"}, false},
        {"/r/engine/lib/wine/wine-preloader", {}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isWineHousekeeping(c.executable, c.arguments), c.housekeeping)
            << (c.arguments.empty() ? "" : c.arguments.front());
}
