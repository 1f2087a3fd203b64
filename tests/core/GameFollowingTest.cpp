#include "Core/GameFollowing.h"

#include "Core/DataFolderNames.h"
#include "Core/GameSessions.h"
#include "Core/Runtime.h"
#include "TestSupport.h"

#include <chrono>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

using namespace hollisk;
using namespace testing_support;
using namespace std::chrono_literals;

namespace {

using Clock = GameFollowing::Clock;

// What the refresh reads while the game runs: its process, by the name the process table
// gives it. The process is this one: the following only looks at names.
std::vector<SessionProcess> gameRunning() {
    std::vector<SessionProcess> processes;
    processes.push_back({ProcessHandle(::getpid()), "RelicCardinal.exe", false});
    return processes;
}

GameLogFormat shortLimits() {
    GameLogFormat format = *loadGameLogFormat(builtResources(), "aoe4");
    format.stepLimit = 20s;
    format.stepLimits = {{"Graphics driver check", 10s}};
    return format;
}

class GameFollowingTest : public ::testing::Test {
  public:
    GameFollowingTest()
        : runtime_(dir_ / "root", dir_.path(), GameProfile::aoeIV(), testHost(dir_.path())) {
        fs::create_directories(folder());
        writeText(log(), "Loading step: [An earlier session]\nApplication shutdown complete\n");
        writeText(folder() / "SyncError_old.txt", "");
    }

    fs::path folder() const {
        return runtime_.prefix() / "drive_c/users/vantry-test/Documents/My Games/Age of Empires IV";
    }
    fs::path log() const { return folder() / "warnings.log"; }
    void say(const std::string& line) const {
        std::ofstream(log(), std::ios::app) << line << "\r\n";
    }

  protected:
    TempDir dir_;
    Runtime runtime_;
};

} // namespace

TEST(GameEnding, TheFactsNameOneEnding) {
    struct Case {
        GameEndFacts facts;
        GameEnding ending;
    };
    const Case cases[] = {
        {{}, GameEnding::crash},
        {{.quit = true}, GameEnding::clean},
        {{.silent = true}, GameEnding::hung},
        {{.quit = true, .silent = true}, GameEnding::clean}, // quiet in a menu, then quit
        {{.stopped = true, .silent = true}, GameEnding::killed},
        {{.newSyncError = true, .quit = true}, GameEnding::desync},
        {{.newSyncError = true, .stopped = true}, GameEnding::desync},
    };
    for (const auto& [facts, ending] : cases)
        EXPECT_EQ(endingOf(facts), ending) << endingName(ending);
}

// Each ending, from the log and the process as a refresh sees them a few seconds apart; every
// session is recorded, and what came before following began counts for nothing.
TEST_F(GameFollowingTest, EachEndingIsNamedAndRecorded) {
    struct Case {
        const char* name;
        // What happens while the game runs, given a line writer and the look's clock offset.
        std::function<void(const GameFollowingTest&)> during;
        Clock::duration runs; // how long it runs, looked at every 2 s
        bool stopMark;
        GameEnding ending;
        std::string lastStep;
    };
    const Case cases[] = {
        {"clean",
         [](const GameFollowingTest& t) {
             t.say("Loading step: [Graphics driver check]");
             t.say("Application shutdown complete");
             t.say("Options saved");
         },
         6s, false, GameEnding::clean, "Graphics driver check"},
        {"crash", [](const GameFollowingTest& t) { t.say("Loading step: [Shaders]"); }, 6s, false,
         GameEnding::crash, "Shaders"},
        {"killed", [](const GameFollowingTest& t) { t.say("Loading step: [Shaders]"); }, 6s, true,
         GameEnding::killed, "Shaders"},
        {"hung at the driver check",
         [](const GameFollowingTest& t) { t.say("Loading step: [Graphics driver check]"); }, 30s,
         false, GameEnding::hung, "Graphics driver check"},
        {"desync",
         [](const GameFollowingTest& t) {
             t.say("Loading step: [Match]");
             writeText(t.folder() / "SyncError_20270104.txt", "checksum");
             t.say("Application shutdown complete");
         },
         6s, false, GameEnding::desync, "Match"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(runtime_.root() / names::gameSessions);
        fs::remove(runtime_.root() / names::gameStopped);
        fs::remove(folder() / "SyncError_20270104.txt");
        const auto t0 = Clock::now();
        auto following = GameFollowing::start(1, runtime_, shortLimits(), t0);
        following.look(runtime_, {}, t0 + 2s);
        EXPECT_FALSE(following.session) << "not shown yet";
        following.look(runtime_, gameRunning(), t0 + 4s, "21436587");
        ASSERT_TRUE(following.running());
        c.during(*this);
        for (auto at = 6s; at <= 4s + c.runs; at += 2s)
            following.look(runtime_, gameRunning(), t0 + at);
        if (c.stopMark) markGameStopped(runtime_);
        following.look(runtime_, {}, t0 + 6s + c.runs);
        ASSERT_TRUE(following.over());
        EXPECT_EQ(following.session->ending, c.ending) << endingName(*following.session->ending);
        EXPECT_EQ(following.session->lastStep, c.lastStep);

        const auto kept = readGameSessions(runtime_.root() / names::gameSessions);
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(kept.back().ending, c.ending);
        EXPECT_EQ(kept.back().lastStep, c.lastStep);
        EXPECT_TRUE(kept.back().end);
        EXPECT_EQ(kept.back().buildID, "21436587");
    }
}

// A game that writes a line every few seconds, each gap below its step's limit, is never
// stalled nor hung, however long it runs; one that goes silent is stalled, and at the driver
// check the stall says it may be a dialog.
TEST_F(GameFollowingTest, ASlowHealthyGameIsNeverHungAndASilentOneIsStalled) {
    const auto t0 = Clock::now();
    auto following = GameFollowing::start(1, runtime_, shortLimits(), t0);
    following.look(runtime_, gameRunning(), t0);
    for (int i = 1; i <= 60; ++i) {
        say("Loading step: [Step " + std::to_string(i) + "]");
        following.look(runtime_, gameRunning(), t0 + i * 19s);
        EXPECT_FALSE(following.stalled()) << i;
    }
    following.look(runtime_, {}, t0 + 60 * 19s + 2s);
    EXPECT_EQ(following.session->ending, GameEnding::crash) << "slow is not hung";

    following = GameFollowing::start(2, runtime_, shortLimits(), t0);
    following.look(runtime_, gameRunning(), t0);
    say("Loading step: [Graphics driver check]");
    following.look(runtime_, gameRunning(), t0 + 1s);
    following.look(runtime_, gameRunning(), t0 + 9s);
    EXPECT_FALSE(following.stalled());
    following.look(runtime_, gameRunning(), t0 + 12s);
    EXPECT_TRUE(following.stalled());
    EXPECT_NE(gameStallText(following).find("The game may be waiting for you in a dialog"),
              std::string::npos);
}

// A game that never shows is given up on after its time to appear, and leaves no session.
TEST_F(GameFollowingTest, AGameThatNeverShowsIsGivenUp) {
    const auto t0 = Clock::now();
    auto following = GameFollowing::start(1, runtime_, shortLimits(), t0);
    following.look(runtime_, {}, t0 + following.appearing - 1s);
    EXPECT_FALSE(following.over());
    following.look(runtime_, {}, t0 + following.appearing);
    EXPECT_TRUE(following.gaveUp);
    EXPECT_TRUE(readGameSessions(runtime_.root() / names::gameSessions).empty());
}
