#include "App/SteamUpdateWatch.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace hollisk;
using namespace testing_support;
using namespace std::chrono_literals;

namespace {

const std::string stamp = "[2025-03-11 14:44:21] ";

class SteamUpdate : public ::testing::Test {
  protected:
    TempDir dir;
    fs::path log = dir / "Steam/logs/bootstrap_log.txt";
    SteamUpdateWatch watch;
    SteamUpdateWatch::Clock::time_point start = SteamUpdateWatch::Clock::now();

    // Steam adds `lines`; the background refresh `seconds` after the start reads them.
    void at(int seconds, const std::string& lines, bool steamRunning = true) {
        if (!lines.empty()) writeText(log, (fs::exists(log) ? readText(log) : "") + lines);
        auto reading = watch.reading();
        ASSERT_TRUE(reading);
        reading->read();
        watch.take(*reading, steamRunning, start + std::chrono::seconds(seconds));
    }
    std::string progress(const char* amount) const {
        return stamp + "Downloading update (" + amount + " KB)...\n";
    }
};

} // namespace

TEST_F(SteamUpdate, FromTheFirstAmountToStarting) {
    // An earlier session's update stands before where this one starts.
    writeText(log, progress("494,168 of 494,168") + stamp + "Update complete, launching...\n");
    watch.follow(log, start);
    at(5, "");
    EXPECT_EQ(watch.state(), SteamUpdateWatch::State::Idle);

    at(10, progress("49,416 of 494,168"));
    EXPECT_EQ(watch.state(), SteamUpdateWatch::State::Updating);
    EXPECT_NEAR(watch.progress().toDouble(), 0.1, 1e-4);
    EXPECT_EQ(watch.progressText(), "50.6 MB of 506.0 MB");
    // 49,416 KB more in 60 s: 8 more minutes for the 395,336 KB left.
    at(70, progress("98,832 of 494,168"));
    EXPECT_EQ(watch.progressText(), "101.2 MB of 506.0 MB, about 8 min left");
    EXPECT_EQ(watch.stall(), "");

    // Nothing new for three minutes: the note; the next line takes it away.
    at(70 + 179, "");
    EXPECT_EQ(watch.stall(), "");
    at(70 + 180, "");
    EXPECT_TRUE(watch.stall().startsWith("Steam's update hasn't moved for a few minutes."));
    at(260, progress("494,168 of 494,168"));
    EXPECT_EQ(watch.stall(), "");
    EXPECT_EQ(watch.state(), SteamUpdateWatch::State::Updating);

    at(265, stamp + "Extraction du paquet...\n");
    EXPECT_EQ(watch.state(), SteamUpdateWatch::State::Starting);
    EXPECT_EQ(watch.progress(), QVariant());
    // Steam's own window takes over within two minutes.
    at(265 + 119, "");
    EXPECT_EQ(watch.state(), SteamUpdateWatch::State::Starting);
    at(265 + 120, "");
    EXPECT_EQ(watch.state(), SteamUpdateWatch::State::Idle);
    EXPECT_FALSE(watch.reading()) << "nothing more is read";
}

TEST_F(SteamUpdate, SteamsDownloadFailureStaysSaidWhenSteamQuits) {
    watch.follow(log, start); // no log yet: Steam writes it from its start
    at(5, progress("100 of 494,168"));
    at(10, stamp + "Download failed: http error 0 (…)\n");
    EXPECT_EQ(watch.state(), SteamUpdateWatch::State::Idle);
    EXPECT_TRUE(watch.failure().startsWith("Steam couldn't download its update"));
    at(15, "", false);
    EXPECT_FALSE(watch.reading());
    EXPECT_TRUE(watch.failure().startsWith("Steam couldn't download its update"));
    watch.stop();
    EXPECT_EQ(watch.failure(), "");
}

TEST_F(SteamUpdate, SteamQuittingMidUpdateEndsTheBar) {
    watch.follow(log, start);
    at(5, progress("100 of 494,168"), false);
    at(10, "", false); // not seen yet: Steam may still be starting
    EXPECT_EQ(watch.state(), SteamUpdateWatch::State::Updating);
    at(15, "", true);
    at(20, "", false);
    EXPECT_EQ(watch.state(), SteamUpdateWatch::State::Idle);
    EXPECT_EQ(watch.stall(), "");
}
