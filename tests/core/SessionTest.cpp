#include "Failure.h"
#include "FakeEngine.h"
#include "Runtime.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace hollisk;
using namespace testing_support;

namespace {

const std::string stopped = "Only Vantry's game and Steam environment were stopped.\n";

// A wineserver that records its calls beside itself and does what the files "w" and "k" say.
class FakeServer : public ::testing::Test {
protected:
    TempDir dir;
    Runtime runtime{dir / "root", dir.path(), GameProfile::aoeIV(), testHost(dir.path())};
    fs::path bin = runtime.engine() / "bin";

    void install(const std::string& onWait, int killStatus) {
        writeScript(runtime.server(), "here=$(dirname \"$0\")\n"
                                      "echo \"$1 $WINEPREFIX\" >> \"$here/calls\"\n"
                                      "case \"$1\" in\n  -w) exec $(cat \"$here/w\") ;;\n"
                                      "  -k) exit $(cat \"$here/k\") ;;\nesac");
        writeText(bin / "w", onWait);
        writeText(bin / "k", std::to_string(killStatus));
    }
    std::string calls() {
        return fs::exists(bin / "calls") ? readText(bin / "calls") : "";
    }
    template <typename F> std::string failureOf(F action) {
        try {
            action();
            return "";
        } catch (const Failure& failure) {
            return failure.description();
        }
    }
};

} // namespace

TEST_F(FakeServer, NoServerMeansIdleAndNothingToStop) {
    EXPECT_FALSE(runtime.running());
    ::testing::internal::CaptureStdout();
    runtime.stop();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(fs::exists(runtime.logs())) << "nothing was started";
}

TEST_F(FakeServer, ServerThatEndsAtOnce) {
    install("true", 0);
    EXPECT_FALSE(runtime.running());
    runtime.requireIdle();
    ::testing::internal::CaptureStdout();
    runtime.stop();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), stopped);
    const std::string prefix = runtime.prefix().string();
    EXPECT_EQ(calls(), "-w " + prefix + "\n-w " + prefix + "\n-k " + prefix + "\n-w " + prefix +
                           "\n");
}

TEST_F(FakeServer, ServerThatKeepsRunning) {
    install("sleep 30", 0);
    EXPECT_TRUE(runtime.running());
    EXPECT_EQ(failureOf([&] { runtime.requireIdle(); }),
              "Save and close AoE IV and this app's Steam client before setting up or repairing "
              "the environment.");
}

TEST_F(FakeServer, FailuresOfTheServerReachTheCaller) {
    struct Case {
        const char* name;
        std::string onWait;
        int killStatus;
        std::string runningFailure, stopFailure;
    };
    const Case cases[] = {
        {"wait fails", "false", 0, "wineserver failed (1). ", "wineserver failed (1). "},
        {"kill answers 1", "true", 1, "", ""},
        {"kill fails", "true", 2, "", "wineserver failed (2). "},
    };
    for (const auto& c : cases) {
        install(c.onWait, c.killStatus);
        EXPECT_TRUE(failureOf([&] { runtime.running(); }).starts_with(c.runningFailure)) << c.name;
        EXPECT_EQ(failureOf([&] { runtime.running(); }).empty(), c.runningFailure.empty()) << c.name;
        ::testing::internal::CaptureStdout();
        const auto failure = failureOf([&] { runtime.stop(); });
        const auto out = ::testing::internal::GetCapturedStdout();
        EXPECT_TRUE(failure.starts_with(c.stopFailure)) << c.name << ": " << failure;
        EXPECT_EQ(out, c.stopFailure.empty() ? stopped : "") << c.name;
    }
}
