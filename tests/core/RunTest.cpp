/*
 * Runs a helper program through Runtime::run and checks the returned output, the failure text, the
 * environment, the time limit and the log left behind. The helper takes its behaviour from a list
 * of steps, such as print, exit or sleep, carried out in order. The fixture gives each test its
 * own temporary data root, so the logs folder starts out absent and a test can count logs from
 * zero.
 */
#include "Core/Failure.h"
#include "Core/Runtime.h"
#include "TestSupport.h"

#include <csignal>
#include <gtest/gtest.h>

using namespace hollisk;
using namespace testing_support;

namespace {

class Run : public ::testing::Test {
  protected:
    // Declared before runtime, whose initialiser uses it; members are also destroyed in reverse
    // order, so the folder outlives the runtime.
    TempDir dir;
    Runtime runtime{dir / "root", dir.path(), GameProfile::aoeIV(), testHost(dir.path())};

    std::vector<std::string> logs() const { return listFolder(runtime.logs()); }

    // The failure text of a run, or "" when it succeeded.
    std::string failureOf(const std::vector<std::string>& steps, std::set<int> allow = {0}) {
        // Only Failure is turned into text. Another exception, such as TimedOut if it is no
        // Failure, passes through and fails the test instead of looking like a result.
        try {
            runtime.run(childProgram(), steps, std::nullopt, std::chrono::seconds(30), allow);
            return "";
        } catch (const Failure& failure) {
            return failure.description();
        }
    }
};

} // namespace

// Standard error is joined with standard output in the order written, so the middle piece shows
// that both streams share one destination.
TEST_F(Run, ReturnsTheJoinedOutputAndKeepsItInOneNewLog) {
    const auto output =
        runtime.run(childProgram(), {"print", "out ", "stderr", "err ", "print", "end"});
    EXPECT_EQ(output, "out err end");
    const auto names = logs();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(names[0].starts_with("command-") && names[0].ends_with(".log")) << names[0];
    // The name is "command-" (8 characters), 36 characters of identifier and ".log" (4), 48 in
    // all. The identifier therefore starts at index 8, where the next check begins.
    EXPECT_EQ(names[0].size(), std::string("command-.log").size() + 36);
    EXPECT_EQ(names[0].substr(8, 36).find_first_not_of("0123456789ABCDEF-"), std::string::npos);
    EXPECT_EQ(readText(runtime.logs() / names[0]), "out err end");
}

TEST_F(Run, FailureTexts) {
    const std::string logsLine = "\nLogs: " + runtime.logs().string();
    struct Case {
        const char* name;
        std::vector<std::string> steps;
        std::set<int> allow;
        std::string expected;
    };
    // The number in brackets is the exit status, or the signal number when a signal ended the
    // child. With no output the text keeps the space after the full stop, and the logs line
    // follows directly. Status 0 is a failure too when the allowed set leaves it out.
    const Case cases[] = {
        {"silent status 3", {"exit", "3"}, {0}, "vantry_child failed (3). " + logsLine},
        {"output before status 22",
         {"print", "x", "exit", "22"},
         {0},
         "vantry_child failed (22). x" + logsLine},
        {"allowed status", {"print", "fine", "exit", "1"}, {0, 1}, ""},
        {"status 0 not allowed", {"exit", "0"}, {2}, "vantry_child failed (0). " + logsLine},
        {"ended by a signal", {"signal", "15"}, {0}, "vantry_child failed (15). " + logsLine},
        {"invalid UTF-8 shows no output",
         {"invalid-utf8", "exit", "4"},
         {0},
         "vantry_child failed (4). " + logsLine},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failureOf(c.steps, c.allow), c.expected) << c.name;
    EXPECT_EQ(logs().size(), std::size(cases)) << "one log per call, successful or not";
}

TEST_F(Run, FailureKeepsTheLast2000Characters) {
    const auto text = failureOf({"bytes", "5000", "exit", "1"});
    const std::string prefix = "vantry_child failed (1). ";
    ASSERT_TRUE(text.starts_with(prefix));
    // Cuts out the part between the prefix and the logs line: find gives an index from the start
    // of the text, so the prefix length is taken off to get a count.
    const auto tail = text.substr(prefix.size(), text.find("\nLogs: ") - prefix.size());
    ASSERT_EQ(tail.size(), 2000u);
    // bytes N writes '0' + n % 10 for n < N, so the tail starts at n = 3000.
    EXPECT_EQ(tail.substr(0, 3), "012");
    // The last byte written is n = 4999, and 4999 % 10 is 9.
    EXPECT_EQ(tail.back(), '9');
}

TEST_F(Run, InvalidUTF8IsEmptyOutput) {
    EXPECT_EQ(runtime.run(childProgram(), {"invalid-utf8"}), "");
}

TEST_F(Run, EnvironmentIsExactlyTheOneGiven) {
    // Sets the variable in this process, so the first run shows that a child inherits it when no
    // environment is passed. The second run passes one, which replaces the inherited set instead
    // of adding to it.
    const ScopedEnvironment inherited({{"VANTRY_TEST_INHERITED", "yes"}});
    EXPECT_EQ(runtime.run(childProgram(), {"env", "VANTRY_TEST_INHERITED"}), "yes\n");
    EXPECT_EQ(runtime.run(childProgram(), {"env", "VANTRY_TEST_INHERITED", "env", "ONLY"},
                          Environment{{"ONLY", "this"}}),
              "<unset>\nthis\n");
}

TEST_F(Run, TimeLimitTerminatesThenKillsAndReaps) {
    for (bool ignoresTerm : {false, true}) {
        std::vector<std::string> steps{"pid", "sleep", "30"};
        // Goes in front so that SIGTERM is already ignored when the pid is printed and the sleep
        // begins.
        if (ignoresTerm) steps.insert(steps.begin(), "ignore-term");
        const auto start = std::chrono::steady_clock::now();
        EXPECT_THROW(
            runtime.run(childProgram(), steps, std::nullopt, std::chrono::milliseconds(300)),
            TimedOut);
        const auto elapsed = std::chrono::steady_clock::now() - start;
        // Both rounds must last the full 300 ms limit. A child that ignores SIGTERM takes at least
        // 100 ms more, the pause before it is killed.
        EXPECT_GE(elapsed, std::chrono::milliseconds(ignoresTerm ? 400 : 300));

        // The child's pid is in its log; after the throw it has been reaped, so it is gone.
        std::string newest;
        for (const auto& name : logs()) {
            const auto text = readText(runtime.logs() / name);
            if (!text.empty()) newest = text;
            // Clears the folder so the second round can only find its own child's pid.
            fs::remove(runtime.logs() / name);
        }
        ASSERT_FALSE(newest.empty());
        // Signal 0 delivers nothing and only asks whether the pid exists. A child that had ended
        // but was not yet waited for would still exist, so ESRCH shows that it was reaped.
        EXPECT_EQ(::kill(std::stoi(newest), 0), -1);
        EXPECT_EQ(errno, ESRCH);
    }
}

// The log is created before the program is started, so a failed start still leaves one, with
// nothing in it.
TEST_F(Run, MissingProgramFailsWithThePlatformErrorAndLeavesTheEmptyLog) {
    EXPECT_THROW(runtime.run(dir / "no-such-program", {}), std::system_error);
    const auto names = logs();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(fs::file_size(runtime.logs() / names[0]), 0u);
}

TEST_F(Run, LogsFolderThatCannotBeMadeStartsNothing) {
    // An ordinary file at the logs path makes creating the folder fail, and its text must survive
    // the attempt.
    writeText(runtime.logs(), "a file in the way");
    EXPECT_THROW(runtime.run(childProgram(), {"exit", "0"}), fs::filesystem_error);
    EXPECT_EQ(readText(runtime.logs()), "a file in the way");
}
