// "reset" killed with SIGKILL at random instants, with the real engine and the stand-in Steam: the
// next "reset" finishes or undoes the killed one and completes, and every kept file is back in
// place, byte for byte, every time. A random instant of a whole reset nearly always falls into
// Wine's own steps; so three trials in four kill instead soon after a reset says it moves files
// out or back, where its journal changes step, or opens Steam. VANTRY_RESET_KILL_TRIALS sets the
// number of trials (about a minute each): 2 by default, for an everyday run; CI asks for 4, which
// reach every kind of instant below.
#include "Core/LibrarySnapshot.h"
#include "Core/ResetJournal.h"
#include "WineCommands.h"

#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <random>
#include <thread>

using namespace testing_support;
using namespace std::chrono;

namespace {

bool contains(const std::vector<std::string>& names, const std::string& name) {
    return std::ranges::find(names, name) != names.end();
}

// Reads the command's lines until one begins with `beginning`; false when it ends first.
bool waitForLine(Background& command, const std::string& beginning) {
    while (const auto line = command.readLine(seconds(180)))
        if (line->starts_with(beginning)) return true;
    return false;
}

} // namespace

TEST(ResetKilled, AtRandomInstantsTheNextResetCompletesAndKeepsEverything) {
    const WineCommands commands;
    const int trials = trialCount("VANTRY_RESET_KILL_TRIALS", 2);
    const auto root = commands.dir() / "root";
    const auto runtime = commands.runtime(root);

    writeText(root / "license-accepted", "2026-12-13");
    auto outcome = commands.run(root, "setup");
    ASSERT_EQ(outcome.status, 0) << outcome.out;
    outcome = commands.run(root, "stop", "tmp-b");
    ASSERT_EQ(outcome.status, 0) << outcome.out;

    const std::string steam(hollisk::ResetJournal::steamFolder);
    const std::string user = "drive_c/users/vantry-test";
    // A second Windows user whose folder is a link elsewhere on C:.
    const std::string linkedUser = "drive_c/users/player";
    std::string game(1 << 20, '\0');
    std::mt19937 bytes(11);
    for (auto& byte : game)
        byte = static_cast<char>(bytes());
    const std::map<std::string, std::string> planted = {
        {steam + "/steamapps/common/Age of Empires IV/RelicCardinal.exe", game},
        {steam + "/steamapps/appmanifest_1466860.acf", "\"AppState\" { \"StateFlags\" \"4\" }\n"},
        {user + "/Documents/My Games/Age of Empires IV/Savegames/campaign.aoe4save", "a save"},
        {user + "/AppData/Roaming/Game/settings.ini", "volume=3"},
        {steam + "/config/loginusers.vdf", "\"users\" {}"},
        {steam + "/config/config.vdf", "\"InstallConfigStore\" {}"},
        {steam + "/ssfn40000001", "sentry"},
        {linkedUser + "/Saved Games/slot1.sav", "a save behind a link"},
    };
    fs::create_directories(runtime.prefix() / "drive_c/Player");
    fs::create_symlink("../Player", runtime.prefix() / linkedUser);
    for (const auto& [item, content] : planted)
        writeText(runtime.prefix() / item, content);
    writeText(root / "steam-sign-in-confirmed", "");

    // Everything kept in place and nothing of a reset left, as after a completed one.
    const auto expectWhole = [&](const std::string& when) {
        for (const auto& [item, content] : planted) {
            const auto file = runtime.prefix() / item;
            EXPECT_TRUE(fs::exists(file) && readText(file) == content) << when << ": " << item;
        }
        EXPECT_TRUE(fs::is_symlink(runtime.prefix() / linkedUser)) << when;
        EXPECT_FALSE(fs::exists(runtime.resetJournal())) << when;
        for (const auto& name : listFolder(root)) {
            EXPECT_FALSE(name.starts_with("reset-kept-")) << when << ": " << name;
            EXPECT_EQ(name.find("-staging-"), std::string::npos) << when << ": " << name;
        }
        EXPECT_EQ(hollisk::LibrarySnapshot::inspect(runtime).stage, hollisk::GameStage::ready)
            << when;
    };
    const auto stopSteam = [&] {
        const auto stopped = commands.run(root, "stop", "tmp-b");
        ASSERT_EQ(stopped.status, 0) << stopped.out;
    };

    // One undisturbed reset, so kill instants span all of one.
    const auto start = steady_clock::now();
    outcome = commands.run(root, "reset");
    const auto full = steady_clock::now() - start;
    ASSERT_EQ(outcome.status, 0) << outcome.out;
    expectWhole("after the first reset");
    stopSteam();

    const unsigned seed = std::random_device{}();
    std::printf("seed %u, one reset %.1f s, %d trials\n", seed, duration<double>(full).count(),
                trials);
    std::fflush(stdout);
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> instant(0.0, 1.0);

    std::map<std::string, int> foundAt; // the journal's step a kill left, or "none"
    int steamWasRunning = 0;
    double slowestNext = 0;
    for (int trial = 0; trial < trials; ++trial) {
        SCOPED_TRACE("seed " + std::to_string(seed) + ", trial " + std::to_string(trial));
        auto command = commands.start(root, "reset");
        switch (trial % 4) {
        case 1: // as it moves the kept items out of the prefix, or starts removing the prefix
            ASSERT_TRUE(waitForLine(*command, "Keeping your game"));
            std::this_thread::sleep_for(
                duration_cast<microseconds>(milliseconds(30) * instant(random)));
            break;
        case 2: // as it moves them back
            ASSERT_TRUE(waitForLine(*command, "Putting your game"));
            std::this_thread::sleep_for(
                duration_cast<microseconds>(milliseconds(10) * instant(random)));
            break;
        case 3: // once they are back, as it opens Steam
            ASSERT_TRUE(waitForLine(*command, "Putting your game"));
            std::this_thread::sleep_for(duration_cast<microseconds>(seconds(1) * instant(random)));
            break;
        default:
            std::this_thread::sleep_for(duration_cast<milliseconds>(full * instant(random)));
        }
        ::kill(command->pid(), SIGKILL);
        command->wait();

        std::string step = "none";
        if (const auto journal = hollisk::ResetJournal::read(runtime.resetJournal())) {
            static const char* const names[] = {"keeping", "rebuilding", "restoring"};
            step = names[static_cast<int>(journal->step)];
        }
        ++foundAt[step];
        // Steam, when the killed reset had opened it already, is the user's session: closed
        // first. Wine's own leftovers are the next reset's to end.
        const auto steamWait = step == "none" ? seconds(10) : seconds(2);
        if (eventually([&] { return contains(commands.processes(root), "steam.exe"); },
                       steamWait)) {
            ++steamWasRunning;
            stopSteam();
        }

        const auto next = steady_clock::now();
        outcome = commands.run(root, "reset", "tmp-c");
        slowestNext = std::max(slowestNext, duration<double>(steady_clock::now() - next).count());
        ASSERT_EQ(outcome.status, 0) << "killed at step " << step << "\n" << outcome.out;
        expectWhole("after trial " + std::to_string(trial) + ", killed at step " + step);
        stopSteam();
    }
    std::printf("kills left the journal at:");
    for (const auto& [step, count] : foundAt)
        std::printf(" %s %d", step.c_str(), count);
    std::printf("; Steam was already open after %d kills; the next reset took %.1f s at the "
                "slowest\n",
                steamWasRunning, slowestNext);
}
