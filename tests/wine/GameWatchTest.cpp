// The following of the game with the real engine: the stand-in Steam starts the stand-in game
// (fake_game.c) on "-applaunch", the game behaves as its mode file says, and the following
// names each ending, calls a slow healthy game neither stalled nor hung, and says a dialog at
// the driver check. Limits are shortened through the log format the following is given (the
// catalog's, with seconds for minutes). All cases share one prepared data root, one after
// another, so the program runs as one test of ctest.
#include "Core/DataFolderNames.h"
#include "Core/GameFollowing.h"
#include "Core/GameSessions.h"
#include "Core/LibraryScan.h"
#include "Core/Runtime.h"
#include "WineCommands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

using namespace hollisk;
using namespace testing_support;
using namespace std::chrono;

namespace {

using Clock = steady_clock;

// Each limit well above the stand-in's own gaps (a second between its steps, two seconds in
// the slow mode), even on a loaded machine.
GameLogFormat shortLimits(const Runtime& runtime) {
    auto format = *loadGameLogFormat(runtime.resources(), "aoe4");
    format.stepLimit = 8s;
    format.stepLimits = {{"Graphics driver check", 6s}};
    return format;
}

constexpr auto lookInterval = 500ms;
constexpr auto sessionLimit = 150s;

struct Seen {
    std::optional<GameEnding> ending;
    std::string lastStep;
    std::vector<std::string> steps; // each step as the looks saw it change
    std::string stall;              // what the first stall said
};

class GameRoot {
  public:
    GameRoot() : root_(commands_.dir() / "root"), runtime_(commands_.runtime(root_)) {
        writeText(root_ / "license-accepted", "2026-12-13");
        const auto setup = commands_.run(root_, "setup");
        EXPECT_EQ(setup.status, 0) << setup.out;
        stop();
        fs::create_directories(runtime_.game().parent_path());
        fs::copy_file(VANTRY_SESSION_GAME, runtime_.game());
        writeText(runtime_.steam().parent_path() / "fake-steam-game.txt",
                  "steamapps\\common\\Age of Empires IV\\RelicCardinal.exe\n");
    }

    const WineCommands& commands() const { return commands_; }
    const fs::path& root() const { return root_; }
    const Runtime& runtime() const { return runtime_; }
    fs::path logFolder() const {
        return runtime_.prefix() / "drive_c/users/vantry-test/Documents/My Games/Age of Empires IV";
    }

    // Steam started with "-applaunch" as a play does, in the environment of these commands.
    std::unique_ptr<Background> launch() const {
        auto environment = runtime_.environment(false, true);
        environment["HOME"] = (commands_.dir() / "home").string();
        environment["XDG_RUNTIME_DIR"] = (commands_.dir() / "runtime").string();
        environment["USER"] = "vantry-test";
        return std::make_unique<Background>(
            runtime_.wine(),
            std::vector<std::string>{runtime_.steam().string(), "-applaunch", "1466860"},
            environment);
    }

    // Plays one session of the stand-in in `mode`, followed as the window does, until its
    // ending is named; `stop` is run at the first stall when `stopAtStall`.
    Seen play(const std::string& mode, bool stopAtStall = false) const {
        writeText(runtime_.game().parent_path() / "fake-game-mode.txt", mode + "\n");
        const auto started = Clock::now();
        auto following =
            GameFollowing::start(++followings_, runtime_, shortLimits(runtime_), started);
        following.appearing = 90s;
        const auto steam = launch();
        Seen seen;
        while (!following.over() && Clock::now() - started < sessionLimit) {
            std::this_thread::sleep_for(lookInterval);
            following.look(runtime_, sessionProcesses(root_), Clock::now());
            const auto& step = following.log.step();
            if (!step.empty() && (seen.steps.empty() || seen.steps.back() != step))
                seen.steps.push_back(step);
            if (following.stalled() && seen.stall.empty()) {
                seen.stall = gameStallText(following);
                if (stopAtStall) stop();
            }
        }
        if (following.session) {
            seen.ending = following.session->ending;
            seen.lastStep = following.session->lastStep;
        }
        stop();
        return seen;
    }

    void stop() const {
        const auto outcome = commands_.run(root_, "stop", "tmp-c");
        EXPECT_EQ(outcome.status, 0) << outcome.out;
        EXPECT_TRUE(eventually([&] { return commands_.processes(root_).empty(); }, 30s));
    }

  private:
    WineCommands commands_;
    fs::path root_;
    Runtime runtime_;
    mutable std::uint64_t followings_ = 0;
};

class GameWatchWine : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { shared_ = std::make_unique<GameRoot>(); }
    static void TearDownTestSuite() { shared_.reset(); }

    GameRoot& game = *shared_;

  private:
    static inline std::unique_ptr<GameRoot> shared_;
};

} // namespace

TEST_F(GameWatchWine, EachEndingIsNamedAndASlowHealthyGameIsNeverHung) {
    struct Case {
        std::string mode;
        bool stopAtStall;
        GameEnding ending;
        std::string lastStep;
        bool stalls;
    };
    const Case cases[] = {
        {"clean", false, GameEnding::clean, "Main menu", false},
        {"crash 2", false, GameEnding::crash, "Shaders", false},
        {"hang 14000", false, GameEnding::hung, "Shaders", true},
        {"modal", true, GameEnding::killed, "Graphics driver check", true},
        {"desync", false, GameEnding::desync, "Match", false},
        {"slow 2000 6", false, GameEnding::clean, "Step", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        const auto seen = game.play(c.mode, c.stopAtStall);
        ASSERT_TRUE(seen.ending) << "the game was never seen, or never seen gone";
        EXPECT_EQ(*seen.ending, c.ending) << endingName(*seen.ending);
        EXPECT_EQ(seen.lastStep, c.lastStep);
        EXPECT_EQ(!seen.stall.empty(), c.stalls) << seen.stall;
        const auto kept = readGameSessions(game.root() / names::gameSessions);
        ASSERT_FALSE(kept.empty());
        EXPECT_EQ(kept.back().ending, c.ending);
    }
    EXPECT_EQ(game.play("modal", true).stall.find("The game may be waiting for you in a dialog"),
              0u);
}

// The command line's following: each step and the ending said, the exit status for an ending
// that was not clean, and `check` saying the last session's ending.
TEST_F(GameWatchWine, GameWatchSaysTheStepsAndTheEndingAndCheckTheLast) {
    for (const auto& [mode, status, ending] :
         {std::tuple{"clean", 0, "The game's session ended: it quit normally."},
          std::tuple{"crash 2", 1, "The game's session ended: it closed without quitting"}}) {
        SCOPED_TRACE(mode);
        writeText(game.runtime().game().parent_path() / "fake-game-mode.txt",
                  std::string(mode) + "\n");
        auto watch = game.commands().start(game.root(), "game-watch", "tmp-d");
        ASSERT_EQ(watch->readLine(), "Watching Age of Empires IV until it closes…");
        const auto steam = game.launch();
        std::vector<std::string> lines;
        while (const auto line = watch->readLine(120s))
            lines.push_back(*line);
        EXPECT_EQ(watch->wait(), status);
        const auto said = [&](const std::string& text) {
            return std::ranges::any_of(
                lines, [&](const std::string& line) { return line.starts_with(text); });
        };
        EXPECT_TRUE(said("Loading: Graphics driver check…"));
        EXPECT_TRUE(said(ending));
        game.stop();
    }
    const auto check = game.commands().run(game.root(), "check", "tmp-d");
    EXPECT_NE(check.out.find("The game's last session ended: it closed without quitting, as a "
                             "crash does (last loading step: Shaders)."),
              std::string::npos)
        << check.out;
}

// What is planted where the game's log belongs never holds up a refresh's look.
TEST_F(GameWatchWine, ALinkAFifoOrAHugeLogNeverHoldsTheRefresh) {
    const auto log = game.logFolder() / "warnings.log";
    fs::create_directories(game.logFolder());
    const auto plant = [&](const std::string& what) {
        fs::remove(log);
        if (what == "fifo") {
            ASSERT_EQ(::mkfifo(log.c_str(), 0600), 0);
        }
        if (what == "link") fs::create_symlink("/dev/zero", log);
        if (what == "huge") {
            writeText(log, "Loading step: [Huge]\n");
            fs::resize_file(log, std::uintmax_t(1) << 30);
        }
    };
    for (const std::string what : {"fifo", "link", "huge"}) {
        SCOPED_TRACE(what);
        plant(what);
        const auto now = Clock::now();
        Followed followed;
        followed.game = GameFollowing::start(1, game.runtime(), shortLimits(game.runtime()), now);
        for (int look = 0; look < 3; ++look)
            followed =
                LibraryScan::of(game.runtime(), game.root() / "legacy", followed, now + look * 5s)
                    .followed;
        ASSERT_TRUE(followed.game);
        EXPECT_FALSE(followed.game->over());
    }
    fs::remove(log);
}
