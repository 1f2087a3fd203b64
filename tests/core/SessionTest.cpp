#include "Failure.h"
#include "FakeEngine.h"
#include "Runtime.h"
#include "TestSupport.h"

#include <csignal>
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

TEST_F(FakeServer, StopEndsTheServerAndConfirms) {
    install("true", 0);
    EXPECT_FALSE(runtime.running());
    runtime.requireIdle();
    ::testing::internal::CaptureStdout();
    runtime.stop();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), stopped);
    const std::string prefix = runtime.prefix().string();
    EXPECT_EQ(calls(), "-k " + prefix + "\n-w " + prefix + "\n") << "asking never runs the server";
}

TEST_F(FakeServer, ASessionIsAnyLiveProcessOfTheDataRoot) {
    // A server that would keep "-w" waiting is not asked: only live processes count.
    install("sleep 30", 0);
    EXPECT_FALSE(runtime.running());

    // A sibling data root whose name begins the same is another game's.
    const auto neighbour = liveProcessAt(dir / "root-other/engine/lib/wine/wine-preloader");
    EXPECT_FALSE(runtime.running());

    for (const char* program : {"engine/lib/wine/wineserver", "engine-old/lib/wine/wine-preloader"}) {
        auto session = liveProcessAt(dir / "root" / program);
        EXPECT_TRUE(runtime.running()) << program;
        EXPECT_EQ(failureOf([&] { runtime.requireIdle(); }),
                  "Save and close AoE IV and this app's Steam client before setting up or "
                  "repairing the environment.")
            << program;
        session.reset();
        EXPECT_FALSE(runtime.running()) << program;
    }
}

TEST_F(FakeServer, FailuresOfTheServerReachTheCaller) {
    struct Case {
        const char* name;
        std::string onWait;
        int killStatus;
        std::string stopFailure;
    };
    const Case cases[] = {
        {"wait fails", "false", 0, "wineserver failed (1). "},
        {"kill answers 1", "true", 1, ""},
        {"kill fails", "true", 2, "wineserver failed (2). "},
    };
    for (const auto& c : cases) {
        install(c.onWait, c.killStatus);
        ::testing::internal::CaptureStdout();
        const auto failure = failureOf([&] { runtime.stop(); });
        const auto out = ::testing::internal::GetCapturedStdout();
        EXPECT_TRUE(failure.starts_with(c.stopFailure)) << c.name << ": " << failure;
        EXPECT_EQ(out, c.stopFailure.empty() ? stopped : "") << c.name;
    }
}

TEST_F(FakeServer, StopEndsWhatItsServerDoesNotKnow) {
    // A process of the data root that "-k" does not reach: one still starting when its server
    // went, or a session of an older engine.
    install("true", 0);
    auto survivor = liveProcessAt(dir / "root/engine-old/lib/wine/wine-preloader");
    ::testing::internal::CaptureStdout();
    const auto failure = failureOf([&] { runtime.stop(); });
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), stopped);
    EXPECT_EQ(failure, "");
    EXPECT_EQ(survivor->wait(), 128 + SIGKILL);
    EXPECT_FALSE(runtime.running());
}
