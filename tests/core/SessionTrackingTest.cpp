/*
 * Checks how a running game is recognised from two sources: lines of Steam's process log, and live
 * processes whose program lies under the engine folder. Small builders make the log text and start
 * real child processes, and the tests go from the log rules alone, through the process listing, to
 * `isGameRunning`, which needs both. The last test covers /proc and compares what several callers
 * report. A child lives as long as its `Background` object, so a test has to hold that object
 * while it expects the process to be found.
 */
#include "Core/SessionTracking.h"

#include "Core/Runtime.h"
#include "TestSupport.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>
#ifdef __linux__
#include <sched.h>
#include <sys/mount.h>
#endif

using namespace hollisk;
using namespace testing_support;

namespace {

// The line feed belongs to the result, so calls can be joined with + into a whole log. The default
// executable is the one that makes a line count as the game's start; with "Launcher.exe" the same
// line has to be ignored.
std::string start(const std::string& pid, const std::string& exe = "RelicCardinal.exe") {
    return "[2026-01-01 10:00:00] AppID 1466860 adding PID " + pid +
           " as a tracked process \"C:\\"
           "Age of Empires IV\\" +
           exe + "\"\n";
}
// An end line carries a PID but no executable, so the number is all that can tie it to an earlier
// start.
std::string end(const std::string& pid) {
    return "[2026-01-01 10:05:00] AppID 1466860 no longer tracking PID " + pid + ", exit code 0\n";
}
// This line names the application and no PID, so it ends the tracking whichever PID was started
// last.
const std::string removal = "[2026-01-01 10:05:01] Remove 1466860 from running list\n";

// A copy of the test child placed inside `folder`, started so it runs from there, showing
// `program` among its arguments as Wine shows the Windows program a process runs.
std::unique_ptr<Background> startInside(const fs::path& folder, const std::string& program = "") {
    // Callers may pass the same folder again, as the table of `isGameRunning` cases does. Creating
    // an existing folder is no error, but `copy_file` throws when its target exists, hence the
    // check before it.
    fs::create_directories(folder);
    if (!fs::exists(folder / "engine-process"))
        fs::copy_file(childProgram(), folder / "engine-process");
    auto process = std::make_unique<Background>(
        folder / "engine-process",
        std::vector<std::string>{"as", program, "println", "up", "sleep", "60"});
    // Waiting for this line proves that the copied program is running, so a process listing taken
    // right after the return cannot come too early to see it.
    EXPECT_EQ(process->readLine(), "up");
    return process;
}

} // namespace

TEST(SessionTracking, ProcessLogRules) {
    struct Case {
        const char* name;
        std::string log;
        bool tracked;
    };
    // The cases follow one remembered PID through the log: after starts of 1 and 2, the end of 1
    // changes nothing and the end of 2 stops the tracking. When a line says "adding PID" twice,
    // the last number counts: in "adding PID 88 RelicCardinal.exe adding PID 77" it is 77, which
    // the later end line matches. The CR before the line feed must not become part of that number.
    const Case cases[] = {
        {"empty", "", false},
        {"started", start("4242"), true},
        {"started then ended", start("4242") + end("4242"), false},
        {"an end for a longer PID does not count", start("4242") + end("42421"), true},
        {"an end for a shorter PID does not count", start("4242") + end("424"), true},
        {"removed from the running list", start("4242") + removal, false},
        {"start without the executable is ignored", start("1", "Launcher.exe"), false},
        {"auxiliary start does not replace", start("4242") + start("7", "Launcher.exe"), true},
        {"second start replaces the first", start("1") + start("2") + end("1"), true},
        {"second start then its end", start("1") + start("2") + end("2"), false},
        {"other application", "AppID 999 adding PID 5 RelicCardinal.exe\n", false},
        {"PID at the end of the line",
         "AppID 1466860 adding PID 77 RelicCardinal.exe adding PID 88", true},
        {"restart after removal", start("1") + removal + start("3"), true},
        {"no trailing line feed", start("5").substr(0, start("5").size() - 1), true},
        {"blank lines skipped", "\n\n" + start("5") + "\n\n", true},
        {"CR LF, PID last on the line, then its end",
         "AppID 1466860 adding PID 88 RelicCardinal.exe adding PID 77\r\n"
         "AppID 1466860 no longer tracking PID 77, exit code 0\r\n",
         false},
        {"CR LF, PID last on the line, still running",
         "AppID 1466860 adding PID 88 RelicCardinal.exe adding PID 77\r\n", true},
        {"CR LF blank lines skipped", "\r\n" + start("5") + "\r\n", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hasTrackedGame(c.log, GameProfile::aoeIV()), c.tracked) << c.name;
}

TEST(SessionTracking, ADataRootNamedThroughALinkFindsItsSession) {
    TempDir dir;
    auto process = startInside(dir / "root/engine/lib/wine");
    fs::create_directory_symlink(dir / "root", dir / "through-link");
    // The same folder is spelled plainly, with a trailing slash and through a link. The child was
    // started by the plain path, so comparing the texts of the paths alone would miss it for the
    // link.
    for (const auto& root : {dir / "root", dir / "root/", dir / "through-link"}) {
        const auto session = sessionProcesses(root);
        // This has to stop the test on failure, because `front()` on an empty vector is undefined.
        ASSERT_EQ(session.size(), 1u) << root;
        EXPECT_EQ(session.front().handle.pid(), process->pid());
        EXPECT_EQ(session.front().name, "engine-process");
        EXPECT_FALSE(session.front().housekeeping);
    }
    // Destroying the object ends the child, so the same root must now list nothing.
    process.reset();
    EXPECT_TRUE(sessionProcesses(dir / "root").empty());
}

TEST(SessionTracking, GameRunningNeedsALiveEngineAndATrackedLogOrTheGamesProcess) {
    TempDir dir;
    const Runtime runtime(dir / "root", dir.path(), GameProfile::aoeIV(), testHost(dir.path()));
    const auto log = runtime.steam().parent_path() / "logs/gameprocess_log.txt";
    // At 200 KiB the filler alone is longer than the 128 KiB that are read. Put after a start line
    // it pushes that line out of view; put before one, the cut falls inside the filler and the
    // start line stays whole. It has no line feed of its own, so the cases add one.
    const std::string filler(200 * 1024, 'x');
    const std::string game = R"(C:\Program Files (x86)\Steam\steamapps\common\Age of Empires IV\)";
    const std::string client = R"(C:\Program Files (x86)\Steam\steam.exe)";
    struct Case {
        const char* name;
        // No value means that the file is missing, which is not the same as an empty log.
        std::optional<std::string> log;  // none: no log
        std::optional<std::string> runs; // the Windows program of a session process; none: none
        bool running;
    };
    const Case cases[] = {
        {"tracked, but no process of the engine", start("4242"), std::nullopt, false},
        {"tracked", start("4242"), client, true},
        {"started then ended", start("4242") + end("4242"), client, false},
        {"no log", std::nullopt, client, false},
        // Only the last 128 KiB count: a start line before them is not seen.
        {"tracked before the last 128 KiB", start("4242") + filler + "\n", client, false},
        {"tracked within the last 128 KiB", filler + "\n" + start("4242"), client, true},
        // Bytes that are not UTF-8 do not hide the lines around them.
        {"invalid UTF-8 around the start", "\xFF\xFE garbage\n" + start("4242") + "\xC3\n", client,
         true},
        // A client started again, or a log Steam rotated, no longer names the game that runs.
        {"the game's process, its log rotated", std::nullopt, game + "RelicCardinal.exe", true},
        {"the game's process, its end already logged", start("4242") + end("4242"),
         game + "relicCARDINAL.EXE", true},
        {"another program of the game's folder", std::nullopt, game + "Launcher.exe", false},
        {"only Wine's housekeeping runs", start("4242"), R"(C:\windows\system32\services.exe)",
         false},
    };
    for (const auto& c : cases) {
        // The runtime is shared by all cases, so the previous log has to go first, or a case
        // without a log would read it.
        fs::remove(log);
        if (c.log) writeText(log, *c.log);
        // Declared inside the loop so that the child ends with its case; a game process left over
        // would make the following cases answer true.
        std::unique_ptr<Background> process;
        if (c.runs) process = startInside(runtime.engine() / "lib/wine", *c.runs);
        EXPECT_EQ(isGameRunning(runtime), c.running) << c.name;
    }
}

TEST(SessionTracking, AnUnreadableProcessTableIsNoAnswer) {
#ifdef __linux__
    // Something covers /proc (an empty disk here, in a mount namespace of one thread of this
    // test): its silence is no empty table. Each caller hears so, and the session goes on.
    TempDir dir;
    const Runtime runtime(dir / "root", dir.path(), GameProfile::aoeIV(), testHost(dir.path()));
    writeText(runtime.steam().parent_path() / "logs/gameprocess_log.txt", start("4242"));
    const auto process = startInside(runtime.engine() / "lib/wine");
    bool covered = false;
    std::vector<std::pair<std::string, std::string>> failures;
    std::thread([&] {
        // The order matters: the thread first gets its own mount namespace, then makes its mounts
        // private, and mounts over /proc last. Without the private step the empty disk could
        // spread to the namespace it was copied from. The first call to fail stops the chain.
        covered = ::unshare(CLONE_NEWNS) == 0 &&
                  ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                  ::mount("tmpfs", "/proc", "tmpfs", 0, "size=4k") == 0;
        if (!covered) return;
        const std::pair<const char*, std::function<void()>> callers[] = {
            {"sessionProcesses", [&] { sessionProcesses(runtime.root()); }},
            {"running", [&] { runtime.running(); }},
            {"isGameRunning", [&] { isGameRunning(runtime); }},
            {"stop", [&] { runtime.stop(); }},
        };
        for (const auto& [name, call] : callers)
            failures.emplace_back(name, attempt(call).failure);
    }).join();
    // The skip stands here and not in the thread because GTEST_SKIP returns from the function it
    // is in, which there would be just the lambda. The join before it makes `covered` final.
    if (!covered) GTEST_SKIP() << "cannot cover /proc here (needs root and Linux)";

    const std::string unreadable = "Vantry can't read the list of running processes (/proc does "
                                   "not list Vantry). Restart your Mac, then try again.";
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"sessionProcesses", unreadable},
        {"running", unreadable},
        {"isGameRunning", unreadable},
        {"stop", "Vantry can't read the list of running processes, so it can't tell whether "
                 "Steam and the game have stopped. Quit Steam from its own window, or restart "
                 "your Mac, then try again."},
    };
    EXPECT_EQ(failures, expected);
    // This thread kept the original namespace and still sees /proc, so it can check that the
    // failed `stop` left the child running.
    EXPECT_EQ(sessionProcesses(runtime.root()).size(), 1u) << "nothing was stopped";
#else
    GTEST_SKIP() << "covers /proc, which needs Linux";
#endif
}
