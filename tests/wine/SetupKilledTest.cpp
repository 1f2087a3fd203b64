// "setup" killed with SIGKILL at random instants, with the real engine and real downloads from a
// local HTTPS server: nothing it started keeps running (but Steam, which is meant to), and the
// next "setup" completes without a "stop" first (unless Steam had started) and leaves no staging
// folder behind. Every other trial kills during the first "wineboot --init" of the new prefix,
// after which Wine goes on with its own copy for a while. VANTRY_KILL_TRIALS sets the number of
// trials: 4 by default, for an everyday run; CI asks for 20.
#include "WineCommands.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <thread>

using namespace testing_support;
using namespace std::chrono;

namespace {

// The command's runner children: its direct children in its own session (Steam, detached, has
// a session of its own).
std::map<pid_t, std::string> runnerChildren(pid_t command) {
    std::map<pid_t, std::string> children;
    const auto own = processStatus(command);
    if (!own) return children;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const auto name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const auto status = processStatus(std::stoi(name));
        if (status && status->parent == command && status->session == own->session)
            children[std::stoi(name)] = status->name;
    }
    return children;
}

std::vector<std::string> stagingLeftovers(const fs::path& root) {
    std::vector<std::string> found;
    for (const auto& name : listFolder(root))
        if (name.find("-staging-") != std::string::npos) found.push_back(name);
    return found;
}

// The programs Wine itself keeps running for a prefix, or runs while it creates one.
const std::set<std::string> wineOwn = {
    "wineserver", "services.exe", "winedevice.exe", "plugplay.exe", "svchost.exe", "explorer.exe",
    "rpcss.exe",  "wineboot.exe", "rundll32.exe",   "conhost.exe",  "start.exe"};

bool contains(const std::vector<std::string>& names, const std::string& name) {
    return std::ranges::find(names, name) != names.end();
}

} // namespace

TEST(SetupKilled, AtRandomInstantsLeavesNothingRunningAndTheNextSetupCompletes) {
    const WineCommands commands;
    const int trials = trialCount("VANTRY_KILL_TRIALS", 4);

    // One undisturbed setup on a fresh data root, so kill instants span all of one.
    const auto calibration = commands.dir() / "calibration";
    writeText(calibration / "license-accepted", "2026-12-13");
    const auto start = steady_clock::now();
    const auto first = commands.run(calibration, "setup");
    const auto full = steady_clock::now() - start;
    ASSERT_EQ(first.status, 0) << first.out;
    const auto calibrationStopped = commands.run(calibration, "stop");
    ASSERT_EQ(calibrationStopped.status, 0) << calibrationStopped.out;
    fs::remove_all(calibration);

    const unsigned seed = std::random_device{}();
    std::printf("seed %u, one setup %.1f s, %d trials\n", seed, duration<double>(full).count(),
                trials);
    std::fflush(stdout);
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> instant(0.0, 1.0);

    int steamWasRunning = 0, wineLingered = 0;
    double slowestQuiet = 0; // seconds from a kill until nothing of the data root ran
    for (int trial = 0; trial < trials; ++trial) {
        const auto at = duration_cast<milliseconds>(full * instant(random));
        SCOPED_TRACE("seed " + std::to_string(seed) + ", trial " + std::to_string(trial) +
                     ", killed after " + std::to_string(at.count()) + " ms");
        const auto root = commands.dir() / ("root-" + std::to_string(trial));
        writeText(root / "license-accepted", "2026-12-13");

        auto command = commands.start(root, "setup");
        if (trial % 2 == 1) {
            // Into the first wineboot of the prefix, up to five seconds after it appears.
            ASSERT_TRUE(eventually(
                [&] { return contains(commands.processes(root), "wineboot.exe"); }, seconds(120)));
            std::this_thread::sleep_for(duration_cast<milliseconds>(seconds(5) * instant(random)));
        } else {
            std::this_thread::sleep_for(at);
        }
        const auto children = runnerChildren(command->pid());
        ::kill(command->pid(), SIGKILL);
        const auto killed = steady_clock::now();
        command->wait();

        std::this_thread::sleep_for(seconds(2));
        for (const auto& [pid, name] : children)
            EXPECT_FALSE(processAlive(pid))
                << "runner child " << name << " (" << pid << ") survived";

        // Wine's server and services end by themselves, unless the killed command had already
        // started Steam, which is meant to outlive it; sometimes Wine keeps its own programs up
        // for longer (a first wineboot goes on by itself). Whatever is left must be Wine's own
        // or Steam, and only Steam, the user's session, needs a "stop" before the next setup.
        const bool quiet =
            eventually([&] { return commands.processes(root).empty(); }, seconds(13));
        if (quiet) {
            slowestQuiet =
                std::max(slowestQuiet, duration<double>(steady_clock::now() - killed).count());
        } else {
            const auto left = commands.processes(root);
            for (const auto& name : left)
                EXPECT_TRUE(wineOwn.contains(name) || name == "steam.exe") << name << " survived";
            if (contains(left, "steam.exe")) {
                ++steamWasRunning;
                const auto leftStopped = commands.run(root, "stop", "tmp-b");
                ASSERT_EQ(leftStopped.status, 0) << leftStopped.out;
            } else {
                ++wineLingered;
            }
        }

        const auto next = commands.run(root, "setup", "tmp-c");
        ASSERT_EQ(next.status, 0) << next.out;
        EXPECT_EQ(stagingLeftovers(root), std::vector<std::string>{});
        EXPECT_TRUE(fs::exists(commands.runtime(root).steam()));
        const auto ended = commands.run(root, "stop", "tmp-a");
        EXPECT_EQ(ended.status, 0) << ended.out;
        fs::remove_all(root);
    }
    std::printf("%d of %d kills came after Steam had started; Wine ended by itself within "
                "%.1f s of a kill at the slowest, and outlived 15 s %d times (the next setup went "
                "on without a stop)\n",
                steamWasRunning, trials, slowestQuiet, wineLingered);
}
