#include "App/SteamFollower.h"

#include "Core/Runtime.h"
#include "Core/SessionTracking.h"
#include "Core/SteamObservations.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace hollisk;
using namespace testing_support;
using namespace std::chrono_literals;

namespace {

const std::string stamp = "[2025-03-11 14:44:21] ";

class SteamFollowerTest : public ::testing::Test {
  protected:
    TempDir dir;
    fs::path root = dir / "root";
    Runtime runtime{root, dir / "resources"};
    fs::path log = steamUpdateLogFile(runtime);
    SteamFollower steam{nullptr, {.noWindow = 1s}};
    SteamFollower::Clock::time_point start = SteamFollower::Clock::now();
    int changes = 0;

    void SetUp() override {
        QObject::connect(&steam, &SteamFollower::changed, [this] { ++changes; });
    }

    // Steam adds `lines`; the refresh `seconds` after the start looks, with Steam's client
    // running or not (a stand-in: only the update's card reads it).
    void at(int seconds, const std::string& lines, bool steamRunning = true) {
        if (!lines.empty()) writeText(log, (fs::exists(log) ? readText(log) : "") + lines);
        std::vector<SessionProcess> processes;
        if (steamRunning) processes.push_back({ProcessHandle(::getpid()), "steam.exe", false});
        auto following = steam.following();
        ASSERT_TRUE(following);
        following->look(runtime, processes, true, start + std::chrono::seconds(seconds));
        steam.take(*following);
    }
    std::string progress(const char* amount) const {
        return stamp + "Downloading update (" + amount + " KB)...\n";
    }

    // A process of the session that Wine shows running a Windows program.
    std::unique_ptr<Background> windowsProcess(const std::string& program) const {
        const auto executable = root / "engine/lib/wine/wine-preloader";
        if (!fs::exists(executable)) {
            fs::create_directories(executable.parent_path());
            fs::copy_file(childProgram(), executable);
        }
        auto process = std::make_unique<Background>(
            executable, std::vector<std::string>{"as", program, "println", "up", "sleep", "60"});
        EXPECT_EQ(process->readLine(), "up");
        return process;
    }
    // One refresh of the real session, as the model's look makes it.
    void look() {
        auto following = steam.following();
        ASSERT_TRUE(following);
        following->look(runtime, sessionProcesses(root), false, SteamFollower::Clock::now());
        steam.take(*following);
    }
};

} // namespace

TEST_F(SteamFollowerTest, SteamsUpdateFromTheFirstAmountToStarting) {
    // An earlier session's update stands before where this one starts.
    writeText(log, progress("494,168 of 494,168") + stamp + "Update complete, launching...\n");
    steam.follow(log, start);
    at(5, "");
    EXPECT_EQ(steam.state(), SteamFollower::State::Idle);

    at(10, progress("49,416 of 494,168"));
    EXPECT_EQ(steam.state(), SteamFollower::State::Updating);
    EXPECT_NEAR(steam.progress().toDouble(), 0.1, 1e-4);
    EXPECT_EQ(steam.progressText(), "50.6 MB of 506.0 MB");
    // 49,416 KB more in 60 s: 8 more minutes for the 395,336 KB left.
    at(70, progress("98,832 of 494,168"));
    EXPECT_EQ(steam.progressText(), "101.2 MB of 506.0 MB, about 8 min left");
    EXPECT_EQ(steam.stall(), "");

    // Nothing new for three minutes: the note; the next line takes it away.
    at(70 + 179, "");
    EXPECT_EQ(steam.stall(), "");
    at(70 + 180, "");
    EXPECT_TRUE(steam.stall().startsWith("Steam's update hasn't moved for a few minutes."));
    at(260, progress("494,168 of 494,168"));
    EXPECT_EQ(steam.stall(), "");
    EXPECT_EQ(steam.state(), SteamFollower::State::Updating);

    at(265, stamp + "Extraction du paquet...\n");
    EXPECT_EQ(steam.state(), SteamFollower::State::Starting);
    EXPECT_EQ(steam.progress(), QVariant());
    // Steam's own window takes over within two minutes.
    at(265 + 119, "");
    EXPECT_EQ(steam.state(), SteamFollower::State::Starting);
    at(265 + 120, "");
    EXPECT_EQ(steam.state(), SteamFollower::State::Idle);
}

TEST_F(SteamFollowerTest, SteamsDownloadFailureStaysSaidWhenSteamQuits) {
    steam.follow(log, start); // no log yet: Steam writes it from its start
    at(5, progress("100 of 494,168"));
    at(10, stamp + "Download failed: http error 0 (…)\n");
    EXPECT_EQ(steam.state(), SteamFollower::State::Idle);
    EXPECT_TRUE(steam.failure().startsWith("Steam couldn't download its update"));
    at(15, "", false);
    EXPECT_TRUE(steam.failure().startsWith("Steam couldn't download its update"));
    steam.stop();
    EXPECT_EQ(steam.failure(), "");
    EXPECT_FALSE(steam.following());
}

TEST_F(SteamFollowerTest, SteamQuittingMidUpdateEndsTheBar) {
    steam.follow(log, start);
    at(5, progress("100 of 494,168"), false);
    at(10, "", false); // not seen yet: Steam may still be starting
    EXPECT_EQ(steam.state(), SteamFollower::State::Updating);
    at(15, "", true);
    at(20, "", false);
    EXPECT_EQ(steam.state(), SteamFollower::State::Idle);
    EXPECT_EQ(steam.stall(), "");
}

TEST_F(SteamFollowerTest, SaysWhatTheWatchSawUntilSteamIsStartedAgain) {
    steam.follow(log, SteamFollower::Clock::now());
    const auto client = windowsProcess(R"(C:\Program Files (x86)\Steam\steam.exe)");
    look();
    EXPECT_EQ(steam.fault(), "");
    const auto stale = steam.following(); // a look under way when Steam is started again
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (steam.fault().isEmpty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(100ms);
        look();
    }
    EXPECT_EQ(steam.fault().toStdString(), faultText(SteamFault::noWindow));
    // Kept for `check` and the report, once however many looks follow.
    look();
    const auto kept = readObservations(runtime.observationsFile());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].outcome, faultName(SteamFault::noWindow));
    EXPECT_EQ(kept[0].remedy, "");

    // "Restart Steam" asks the model; a new following starts clean and drops older looks.
    int restarts = 0;
    QObject::connect(&steam, &SteamFollower::restartRequested, [&] { ++restarts; });
    steam.restart();
    EXPECT_EQ(restarts, 1);
    steam.follow(log, SteamFollower::Clock::now());
    EXPECT_EQ(steam.fault(), "");
    auto old = *stale;
    std::this_thread::sleep_for(1100ms);
    old.look(runtime, sessionProcesses(root), false, SteamFollower::Clock::now());
    ASSERT_EQ(old.watch.state(), SteamState::fault);
    steam.take(old);
    EXPECT_EQ(steam.fault(), "") << "a look of the earlier following is dropped";
}

TEST_F(SteamFollowerTest, NamesTheRemedyInForce) {
    EXPECT_EQ(steam.remedy(), "");
    steam.setRemedy(1);
    EXPECT_EQ(steam.remedy(), "with its browser in one process");
    steam.setRemedy(1);
    EXPECT_EQ(changes, 1) << "the same remedy again changes nothing";
    steam.setRemedy(std::nullopt);
    EXPECT_EQ(steam.remedy(), "");
    int asked = 0;
    QObject::connect(&steam, &SteamFollower::plainStartRequested, [&] { ++asked; });
    steam.plainStart();
    EXPECT_EQ(asked, 1);
}
