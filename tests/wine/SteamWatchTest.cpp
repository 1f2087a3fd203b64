// The watch over Steam's start with the real engine and the stand-in Steam told to misbehave (a
// mode file next to its steam.exe, see fake_steam.c): each fault is named within its threshold,
// a healthy start, slow or on a busy machine, never is, and "restart-steam" takes the next
// remedy until the fault it cures is gone, keeping the game, `userdata` and the sign-in files.
// All tests share one prepared data root and run their cases in it one after another, Steam
// stopped and its remedy forgotten between them: booting Windows once is what makes these
// affordable, so the program runs as one test of ctest.
#include "Core/SteamWatch.h"

#include "Core/Runtime.h"
#include "Core/SteamObservations.h"
#include "Core/SteamRemedy.h"
#include "WineCommands.h"

#include <gtest/gtest.h>
#include <thread>

using namespace hollisk;
using namespace testing_support;
using namespace std::chrono;

namespace {

// Thresholds that cost a test little, each well above what the stand-in needs on a busy
// machine: its helper crashes 2 s after its start, its slow update writes a line every 2 s.
// The counts and the spans they are counted in are the runner's own: they cost no waiting, and
// the engine's start-up alone takes seconds of a client's life on a loaded machine.
SteamWatchLimits shortLimits() {
    SteamWatchLimits limits;
    limits.windowSettled = 6s;
    limits.noWindow = 10s;
    limits.clientGone = 6s;
    limits.updateStopped = 10s;
    return limits;
}

// One look every half second; a watch that says nothing for this long has failed the test.
constexpr auto lookInterval = 500ms;
constexpr auto watchLimit = 120s;

// A watch followed to its verdict, with the instant of every look (since the first).
struct Verdict {
    SteamState state = SteamState::watching;
    std::optional<SteamFault> fault;
    std::vector<SteamSignal> signals;
    std::vector<steady_clock::duration> looks;
    std::vector<bool> newLines; // whether each look found new lines in the update log

    // When the watch first saw `what`.
    std::optional<steady_clock::duration> first(const std::string& what) const {
        for (const auto& signal : signals)
            if (signal.what == what) return signal.at;
        return std::nullopt;
    }
    // When it last saw `what`; for "update-line", the last look that found new lines.
    std::optional<steady_clock::duration> last(const std::string& what) const {
        std::optional<steady_clock::duration> at;
        if (what == "update-line") {
            for (size_t look = 0; look < looks.size(); ++look)
                if (newLines[look]) at = looks[look];
            return at;
        }
        for (const auto& signal : signals)
            if (signal.what == what) at = signal.at;
        return at;
    }
    // Whether the verdict came at the first look `threshold` or more after `since`: not before,
    // and not a look later. The looks' instants are the watch's clock, so a slow machine that
    // spaces them out cannot make this fail.
    bool cameOnTime(steady_clock::duration since, steady_clock::duration threshold) const {
        if (looks.size() < 2) return false;
        const auto verdict = looks.back();
        const auto before = looks[looks.size() - 2];
        return verdict - since >= threshold && before - since < threshold;
    }
};

std::string describe(const Verdict& verdict) {
    std::string text;
    for (const auto& signal : verdict.signals)
        text += std::to_string(duration_cast<milliseconds>(signal.at).count()) + " ms " +
                signal.what + "\n";
    return text;
}

// A prepared data root with the stand-in Steam installed and not running.
class SteamRoot {
  public:
    SteamRoot() : root_(commands_.dir() / "root"), runtime_(commands_.runtime(root_)) {
        writeText(root_ / "license-accepted", "2026-12-13");
        const auto setup = commands_.run(root_, "setup");
        EXPECT_EQ(setup.status, 0) << setup.out;
        stop();
    }

    const WineCommands& commands() const { return commands_; }
    const fs::path& root() const { return root_; }
    const Runtime& runtime() const { return runtime_; }
    fs::path steamFolder() const { return runtime_.steam().parent_path(); }
    fs::path windowsUser() const { return runtime_.prefix() / "drive_c/users/vantry-test"; }
    fs::path browserCache() const { return windowsUser() / "AppData/Local/Steam/htmlcache"; }
    fs::path updateLog() const { return steamUpdateLogFile(runtime_); }

    // Tells the stand-in how to behave from its next start: `mode` (see fake_steam.c), cured by
    // `cure` when not empty.
    void behave(const std::string& mode, const std::string& cure = "") const {
        writeText(steamFolder() / "fake-steam-mode.txt",
                  mode + "\n" + (cure.empty() ? "" : "cured-by " + cure + "\n"));
    }

    // Runs an action that starts Steam, and remembers where its update log stood.
    void open(const std::string& action = "steam") {
        logStart_ = fs::exists(updateLog()) ? fs::file_size(updateLog()) : 0;
        const auto outcome = commands_.run(root_, action, "tmp-b");
        ASSERT_EQ(outcome.status, 0) << action << ": " << outcome.out;
    }

    // Follows the session from now until the watch says more than "watching" (and, for a
    // window, `after` longer, to see that it keeps quiet).
    Verdict follow(const SteamWatchLimits& limits,
                   steady_clock::duration after = steady_clock::duration::zero()) const {
        SteamWatch watch(limits);
        SteamUpdateLog log(logStart_);
        Verdict verdict;
        const auto first = steady_clock::now();
        std::optional<steady_clock::time_point> settled;
        while (steady_clock::now() - first < watchLimit) {
            const auto now = steady_clock::now();
            const auto look = steamLook(runtime_, log, now);
            const auto state = watch.look(look);
            verdict.looks.push_back(now - first);
            verdict.newLines.push_back(look.newLines);
            if (state == SteamState::windowUp && !settled) settled = now;
            if (state == SteamState::fault || state == SteamState::ended) break;
            if (settled && now - *settled >= after) break;
            std::this_thread::sleep_for(lookInterval);
        }
        verdict.state = watch.state();
        verdict.fault = watch.fault();
        verdict.signals = watch.seen();
        return verdict;
    }

    void stop() const {
        const auto outcome = commands_.run(root_, "stop", "tmp-c");
        EXPECT_EQ(outcome.status, 0) << outcome.out;
        EXPECT_TRUE(eventually([&] { return commands_.processes(root_).empty(); }, 30s));
    }

    void forgetRemedy() const {
        const auto outcome = commands_.run(root_, "plain-start", "tmp-c");
        EXPECT_EQ(outcome.status, 0) << outcome.out;
        EXPECT_FALSE(fs::exists(runtime_.remedyFile()));
    }

    std::string sessionLog() const { return readText(runtime_.logs() / "steam-session.log"); }

  private:
    WineCommands commands_;
    fs::path root_;
    Runtime runtime_;
    std::uintmax_t logStart_ = 0;
};

// Two processes that keep both cores busy while they live.
struct BusyCores {
    Background first{"/bin/sh", {"-c", "while :; do :; done"}};
    Background second{"/bin/sh", {"-c", "while :; do :; done"}};
};

class SteamWatchWine : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { shared_ = std::make_unique<SteamRoot>(); }
    static void TearDownTestSuite() { shared_.reset(); }

    // Each test starts with Steam not running (whatever the last one left) and started plain.
    void SetUp() override {
        steam.stop();
        steam.forgetRemedy();
    }

    SteamRoot& steam = *shared_;

  private:
    static inline std::unique_ptr<SteamRoot> shared_;
};

} // namespace

TEST_F(SteamWatchWine, EachFaultIsNamedWithinItsThreshold) {
    const auto limits = shortLimits();
    struct Case {
        const char* mode;
        SteamFault fault;
        // The signal the threshold counts from, and the threshold; none for the helper's loop,
        // which is named at the start that makes too many.
        const char* since;
        steady_clock::duration threshold;
    };
    const Case cases[] = {
        {"helper-crash-loop", SteamFault::helperCrashLoop, nullptr, {}},
        {"no-helper", SteamFault::noWindow, "update-line", limits.noWindow},
        {"client-exits", SteamFault::clientExits, "client-exit", limits.clientGone},
        {"update-stops", SteamFault::updateStopped, "update-line", limits.updateStopped},
    };
    for (const auto& c : cases) {
        steam.behave(c.mode);
        steam.open();
        const auto verdict = steam.follow(limits);
        steam.stop();
        const auto seen = describe(verdict);
        ASSERT_EQ(verdict.state, SteamState::fault) << c.mode << "\n" << seen;
        EXPECT_EQ(verdict.fault, c.fault) << c.mode << "\n" << seen;
        EXPECT_EQ(verdict.signals.back().what, faultName(c.fault)) << c.mode << "\n" << seen;
        if (c.since) {
            const auto since = verdict.last(c.since);
            ASSERT_TRUE(since) << c.mode << "\n" << seen;
            EXPECT_TRUE(verdict.cameOnTime(*since, c.threshold)) << c.mode << "\n" << seen;
        } else {
            long starts = 0;
            for (const auto& signal : verdict.signals)
                starts += signal.what == "helper-start";
            EXPECT_EQ(starts, limits.helperStarts) << c.mode << "\n" << seen;
            EXPECT_FALSE(verdict.first("window-up")) << c.mode << "\n" << seen;
        }
    }
}

TEST_F(SteamWatchWine, AHealthyStartSlowOrOnBusyCoresIsNeverFlagged) {
    const auto limits = shortLimits();
    struct Case {
        const char* mode;
        bool busy;
    };
    // The slow update writes for twice as long as the thresholds for a stopped update and for
    // no window.
    for (const auto& c :
         {Case{"healthy", false}, Case{"slow-update", false}, Case{"slow-update", true}}) {
        const auto name = std::string(c.mode) + (c.busy ? " on busy cores" : "");
        steam.behave(c.mode);
        std::optional<BusyCores> cores;
        if (c.busy) cores.emplace();
        steam.open();
        const auto verdict = steam.follow(limits, limits.windowSettled);
        cores.reset();
        steam.stop();
        const auto seen = describe(verdict);
        EXPECT_EQ(verdict.state, SteamState::windowUp) << name << "\n" << seen;
        EXPECT_EQ(verdict.fault, std::nullopt) << name << "\n" << seen;
        if (c.mode == std::string("slow-update")) {
            const auto lines = verdict.last("update-line");
            ASSERT_TRUE(lines) << seen;
            EXPECT_GT(*lines, limits.updateStopped + limits.noWindow) << name << "\n" << seen;
        }
    }
}

TEST_F(SteamWatchWine, RestartTakesTheNextRemedyUntilTheFaultItCuresIsGoneAndKeepsTheUsersFiles) {
    const auto limits = shortLimits();
    const auto& runtime = steam.runtime();

    // What no remedy may touch: the game, `userdata`, the sign-in files; and Steam's program.
    const std::string game = "drive_c/Program Files (x86)/Steam/steamapps/common/Age of Empires IV";
    const std::map<std::string, std::string> planted = {
        {game + "/RelicCardinal.exe", std::string(256 * 1024, '\x5a')},
        {"drive_c/Program Files (x86)/Steam/steamapps/appmanifest_1466860.acf", "\"AppState\" {}"},
        {"drive_c/Program Files (x86)/Steam/userdata/40000001/config/localconfig.vdf", "local"},
        {"drive_c/Program Files (x86)/Steam/config/loginusers.vdf", "\"users\" {}"},
        {"drive_c/Program Files (x86)/Steam/config/config.vdf", "\"InstallConfigStore\" {}"},
        {"drive_c/Program Files (x86)/Steam/ssfn40000001", "sentry"},
    };
    for (const auto& [item, content] : planted)
        writeText(runtime.prefix() / item, content);
    const auto steamProgram = readText(runtime.steam());
    const auto expectKept = [&](const std::string& when) {
        for (const auto& [item, content] : planted) {
            const auto file = runtime.prefix() / item;
            EXPECT_TRUE(fs::exists(file) && readText(file) == content) << when << ": " << item;
        }
        EXPECT_EQ(readText(runtime.steam()), steamProgram) << when;
    };

    // Each remedy against a fault it alone cures: the restarts before it take the rows before
    // it, which leave the fault in place.
    const auto remedies = steamRemedies();
    const SteamFault faults[] = {SteamFault::helperCrashLoop, SteamFault::noWindow};
    const char* modes[] = {"helper-crash-loop", "no-helper"};
    for (std::size_t row = 0; row < remedies.size(); ++row) {
        const auto& remedy = remedies[row];
        const std::string cure = !remedy.steamSwitch.empty() ? std::string(remedy.steamSwitch)
                                                             : std::string("htmlcache");
        const auto name = std::string(remedy.name) + " against " + modes[row % 2];
        steam.forgetRemedy();
        // Steam's browser has run before: its cache is there, not one the stand-in made.
        fs::remove_all(steam.browserCache());
        writeText(steam.browserCache() / "Cache/data_0", "cached");
        steam.behave(modes[row % 2], cure);

        steam.open();
        auto verdict = steam.follow(limits);
        EXPECT_EQ(verdict.fault, faults[row % 2]) << name << "\n" << describe(verdict);
        for (std::size_t restart = 0; restart <= row; ++restart) {
            const auto when = name + ", restart " + std::to_string(restart + 1);
            steam.open("restart-steam");
            EXPECT_EQ(readRemedy(runtime.remedyFile()), restart) << when;
            if (remedies[restart].clearsBrowserCache) {
                EXPECT_FALSE(fs::exists(steam.browserCache() / "Cache/data_0")) << when;
            }
            expectKept(when);
            verdict = steam.follow(limits, limits.windowSettled);
            if (restart < row) {
                EXPECT_EQ(verdict.fault, faults[row % 2]) << when << "\n" << describe(verdict);
            }
        }
        const auto seen = describe(verdict);
        EXPECT_EQ(verdict.state, SteamState::windowUp) << name << "\n" << seen;
        EXPECT_NE(steam.sessionLog().find("(cured)"), std::string::npos) << name;

        // Remembered: the next plain "steam" starts with the remedy too.
        steam.stop();
        steam.open();
        verdict = steam.follow(limits, limits.windowSettled);
        EXPECT_EQ(verdict.state, SteamState::windowUp) << name << "\n" << describe(verdict);
        steam.stop();
        expectKept(name + ", at the end");
    }
}

// The command line's watch, with the runner's own thresholds: a window that stays up, or a
// helper's crash loop, which takes only its few starts to see.
TEST_F(SteamWatchWine, TheWatchActionExitsWithTheWindowOrTheNamedFault) {
    struct Case {
        const char* mode;
        int status;
        std::string outcome; // as the observations keep it
        std::vector<std::string> said;
    };
    const Case cases[] = {
        {"healthy", 0, "window-up", {"Steam's window is open.\n"}},
        {"helper-crash-loop",
         1,
         "helper-crash-loop",
         {"Steam fault: helper-crash-loop\n", std::string(faultText(SteamFault::helperCrashLoop))}},
    };
    for (const auto& c : cases) {
        steam.behave(c.mode);
        steam.open();
        const auto outcome = steam.commands().run(steam.root(), "watch", "tmp-b");
        steam.stop();
        EXPECT_EQ(outcome.status, c.status) << c.mode << ": " << outcome.out;
        for (const auto& said : c.said)
            EXPECT_NE(outcome.out.find(said), std::string::npos) << c.mode << ": " << outcome.out;
        const auto seen = readObservations(steam.runtime().observationsFile());
        ASSERT_FALSE(seen.empty()) << c.mode;
        EXPECT_EQ(seen.back().outcome, c.outcome) << c.mode;
    }
}
