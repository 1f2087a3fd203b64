/*
 * Runs real processes that pass for Steam's client under Wine and checks what a SteamWatchdog
 * reports about them. A look has three stages: reading() hands out a copy of the state, look()
 * examines the processes on that copy, and take() brings the result back. Because time passes
 * between them, a result may belong to a following that has since been replaced, and it must then
 * be dropped. follow() has to come first, and after stop() there is no reading to be had.
 */
#include "App/SteamWatchdog.h"

#include "Core/Runtime.h"
#include "Core/SteamObservations.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <thread>

using namespace hollisk;
using namespace testing_support;
using namespace std::chrono_literals;

namespace {

class SteamWatchdogTest : public ::testing::Test {
  protected:
    TempDir dir;
    fs::path root = dir / "root";
    Runtime runtime{root, dir / "resources"};
    // One second without a window is enough for the fault here, which keeps the test short.
    SteamWatchdog watchdog{nullptr, {.noWindow = 1s}};
    int changes = 0;

    void SetUp() override {
        QObject::connect(&watchdog, &SteamWatchdog::changed, [this] { ++changes; });
    }
    // A process of the session that Wine shows running a Windows program.
    std::unique_ptr<Background> windowsProcess(const std::string& program) const {
        // The processes run from a file inside this test's own root, under the loader's name. It
        // is copied once, since a running executable cannot be written over.
        const auto executable = root / "engine/lib/wine/wine-preloader";
        if (!fs::exists(executable)) {
            fs::create_directories(executable.parent_path());
            fs::copy_file(childProgram(), executable);
        }
        auto process = std::make_unique<Background>(
            executable, std::vector<std::string>{"as", program, "println", "up", "sleep", "60"});
        // Waits until the child has printed, so a look cannot come before the program is running.
        EXPECT_EQ(process->readLine(), "up");
        return process;
    }
    // One refresh: the look off the main thread's data, then taken.
    void refresh() {
        auto reading = watchdog.reading();
        ASSERT_TRUE(reading);
        reading->look(runtime, false);
        watchdog.take(*reading);
    }
};

} // namespace

TEST_F(SteamWatchdogTest, SaysWhatWasSeenUntilSteamIsStartedAgain) {
    watchdog.follow(steamUpdateLogFile(runtime));
    const auto client = windowsProcess(R"(C:\Program Files (x86)\Steam\steam.exe)");
    refresh();
    EXPECT_EQ(watchdog.fault(), "");
    const auto stale = watchdog.reading(); // a look under way when Steam is started again
    // Bounds the loop, so a fault that never comes fails the comparison below instead of hanging
    // the test.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (watchdog.fault().isEmpty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(100ms);
        refresh();
    }
    EXPECT_EQ(watchdog.fault().toStdString(), faultText(SteamFault::noWindow));
    // The first refresh found no fault and the later ones before the limit changed nothing, so
    // none of them emitted the signal.
    EXPECT_EQ(changes, 2) << "following, then the fault";
    // Kept for `check` and the report, once however many looks follow.
    refresh();
    const auto kept = readObservations(runtime.observationsFile());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].outcome, faultName(SteamFault::noWindow));
    EXPECT_EQ(kept[0].remedy, "");

    // "Restart Steam" asks the model; a new following starts clean and drops older looks.
    int restarts = 0;
    QObject::connect(&watchdog, &SteamWatchdog::restartRequested, [&] { ++restarts; });
    watchdog.restart();
    EXPECT_EQ(restarts, 1);
    watchdog.follow(steamUpdateLogFile(runtime));
    EXPECT_EQ(watchdog.fault(), "");
    // The copy already saw the client before the restart. Sleeping 1.1 s takes it past the 1 s
    // limit, so its look really ends in a fault; the assertion makes sure there is something for
    // take() to drop.
    auto old = *stale;
    std::this_thread::sleep_for(1100ms);
    old.look(runtime, false);
    ASSERT_EQ(old.watch.state(), SteamState::fault);
    watchdog.take(old);
    EXPECT_EQ(watchdog.fault(), "") << "a look of the earlier following is dropped";

    watchdog.stop();
    EXPECT_FALSE(watchdog.reading());
}

TEST_F(SteamWatchdogTest, NamesTheRemedyInForce) {
    EXPECT_EQ(watchdog.remedy(), "");
    watchdog.setRemedy(1);
    EXPECT_EQ(watchdog.remedy(), "with its browser in one process");
    watchdog.setRemedy(1);
    EXPECT_EQ(changes, 1) << "the same remedy again changes nothing";
    // No remedy is expressed by an empty optional, and its text is empty again.
    watchdog.setRemedy(std::nullopt);
    EXPECT_EQ(watchdog.remedy(), "");
    int asked = 0;
    QObject::connect(&watchdog, &SteamWatchdog::plainStartRequested, [&] { ++asked; });
    watchdog.plainStart();
    EXPECT_EQ(asked, 1);
}
