#include "Core/Child.h"

#include "Base/FileDescriptor.h"
#include "Core/Failure.h"
#include "Eventually.h"
#include "TestSupport.h"

#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>

using namespace hollisk;
using namespace testing_support;
using namespace std::chrono_literals;
using std::chrono::steady_clock;

namespace {

// Test children with their output in files of the test's folder.
class Started : public ::testing::Test {
  protected:
    TempDir dir;

    Child start(const std::vector<std::string>& steps, const std::string& name = "output") {
        const FileDescriptor output(
            ::open((dir / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        return Child(childProgram(), steps, std::nullopt, output.get());
    }
    // The pid a child printed first (its "pid" step), once it has.
    pid_t printedPid(const std::string& name) {
        std::string text;
        if (eventually([&] { return (text = readText(dir / name)).ends_with("\n"); }, 10s))
            return std::stoi(text);
        ADD_FAILURE() << "no pid printed";
        return -1;
    }
};

bool gone(pid_t pid) {
    return ::kill(pid, 0) == -1 && errno == ESRCH; // a zombie still takes signal 0
}

} // namespace

TEST_F(Started, WaitReturnsTheExitCodeOrTheEndingSignal) {
    const struct {
        std::vector<std::string> steps;
        int status;
    } cases[] = {
        {{"exit", "0"}, 0},
        {{"exit", "3"}, 3},
        {{"signal", std::to_string(SIGKILL)}, SIGKILL},
        {{"sleep", "0.3", "exit", "7"}, 7}, // ends after a few slices
    };
    for (const auto& c : cases) {
        auto child = start(c.steps);
        EXPECT_EQ(child.waitUntil(steady_clock::now() + 30s, 50ms, [] {}), c.status)
            << c.steps.front();
    }
}

TEST_F(Started, OwnerKillsAndReapsAChildLeftRunning) {
    const struct {
        const char* how;
        std::function<void(Child&)> leave;
    } cases[] = {
        {"at its deadline",
         [](Child& child) { EXPECT_EQ(child.waitUntil(steady_clock::now()), std::nullopt); }},
        {"by an exception while waiting",
         [](Child& child) {
             EXPECT_THROW(child.waitUntil(steady_clock::now() + 60s, 10ms,
                                          [] { throw Failure("no longer wanted"); }),
                          Failure);
         }},
        {"after SIGTERM, which it ignores",
         [](Child& child) {
             child.waitUntil(steady_clock::now());
             child.signal(SIGTERM);
         }},
    };
    for (const auto& c : cases) {
        pid_t pid = -1;
        {
            auto child = start({"ignore-term", "pid", "sleep", "60"}, c.how);
            pid = printedPid(c.how);
            ASSERT_GT(pid, 0);
            c.leave(child);
            EXPECT_FALSE(gone(pid)) << c.how << ": still running while owned";
        }
        EXPECT_TRUE(gone(pid)) << c.how;
    }
}
