#include "Core/SideBySide.h"

#include "Core/Failure.h"
#include "Core/Runtime.h"
#include "Core/Say.h"
#include "TestSupport.h"

#include <atomic>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

using namespace hollisk;
using namespace testing_support;

namespace {

// The text of what sideBySide threw, or "" when it returned.
std::string failureOf(const std::function<void()>& main, const std::function<void()>& side) {
    try {
        sideBySide(main, side);
        return "";
    } catch (const std::exception& error) {
        return error.what();
    }
}

} // namespace

TEST(SideBySide, AFailureEndsTheOtherBranchAndItsChild) {
    TempDir dir;
    const Runtime runtime{dir / "root", dir.path(), GameProfile::aoeIV(), testHost(dir.path())};
    struct Case {
        const char* name;
        bool mainFails;
    };
    for (const Case c : {Case{"main fails", true}, Case{"side fails", false}}) {
        std::atomic<bool> waitingEnded = false;
        // The other branch runs a child that would take 30 s; it must end with the failure.
        const auto waiting = [&] {
            runtime.run(childProgram(), {"sleep", "30"});
            waitingEnded = true;
        };
        const auto failing = [&] {
            runtime.run(childProgram(), {"sleep", "0.2"});
            runtime.run(childProgram(), {"print", "broke", "exit", "5"});
        };
        const auto failure =
            c.mainFails ? failureOf(failing, waiting) : failureOf(waiting, failing);
        EXPECT_TRUE(failure.starts_with("vantry_child failed (5). broke")) << c.name << failure;
        EXPECT_FALSE(waitingEnded) << c.name << ": the other branch ran on";
    }
}

TEST(SideBySide, BothSucceedOrTheFirstRealFailureIsShown) {
    EXPECT_EQ(failureOf([] {}, [] {}), "");
    // A branch that stops itself at a cancellation point after the other failed is no failure.
    std::atomic<bool> sideFailed = false;
    EXPECT_EQ(failureOf(
                  [&] {
                      while (!sideFailed)
                          std::this_thread::yield();
                      for (;;)
                          stopIfCancelled();
                  },
                  [&] {
                      sideFailed = true;
                      throw Failure("The side's own failure.");
                  }),
              "The side's own failure.");
    // Outside sideBySide nothing is ever cancelled.
    EXPECT_NO_THROW(stopIfCancelled());
}

TEST(SideBySide, LinesOfBothBranchesStayWhole) {
    const std::string first(300, 'a'), second(300, 'b');
    ::testing::internal::CaptureStdout();
    sideBySide(
        [&] {
            for (int i = 0; i < 500; ++i)
                say(first);
        },
        [&] {
            for (int i = 0; i < 500; ++i)
                say(second);
        });
    std::istringstream output(::testing::internal::GetCapturedStdout());
    int lines = 0;
    for (std::string line; std::getline(output, line); ++lines)
        ASSERT_TRUE(line == first || line == second) << "line " << lines << ": " << line;
    EXPECT_EQ(lines, 1000);
}
