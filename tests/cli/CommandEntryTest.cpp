/*
 * Runs the program as a user would, with hand-made command lines, and compares its standard
 * output, standard error, exit status and the files it leaves. Tests that start it make a
 * TestBundle of their own, so no catalog, lock or data root passes from one to the next. The
 * made-up action "x" serves as a probe: the catalog, the game, the lease and the data root's lock
 * all come before the action name is looked up. A run that ends in unknownAction has therefore
 * passed those steps, and any other text shows which step refused it.
 */
#include "Core/Actions.h"
#include "Core/GameProfile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

using namespace testing_support;

namespace {

// Belongs to operation.lock inside one data root. Its wording differs from leaseBusy, so a test
// can tell which of the two locks refused the command.
const std::string lockBusy =
    "ERROR: Another setup or launch is already in progress. Please wait for it to finish.\n";
// Belongs to the lease file outside the data root, which commands for different roots share and an
// exclusive holder closes to all of them.
const std::string leaseBusy =
    "ERROR: An update or launch is already in progress. Please wait for it to finish.\n";
// What an unknown action writes to standard error; standard output holds the error line alone.
const std::string actionList =
    "Actions:\n"
    "  check               Checks this machine, then reports the data folder, the engine version "
    "and what is installed.\n"
    "  command-as-command  Gives the Command and Option keys their Mac meaning in the game "
    "again.\n"
    "  command-as-ctrl     Makes Command work as Ctrl and Option as Alt in the game.\n"
    "  game-watch          Follows the game until it closes, saying its loading steps, a stall "
    "and how it ended.\n"
    "  install             Opens Steam at the game's installation.\n"
    "  plain-start         Forgets the remedy in force: Steam starts as usual again.\n"
    "  play                Checks the game executable's digest, then asks Steam to launch the "
    "game.\n"
    "  play-plain          Asks Steam to launch the game without the optimizations, for a game "
    "build they were not validated for; restarts a Steam session that runs with them.\n"
    "  prepare             Downloads the graphics package, installs the Wine engine and creates "
    "the Wine prefix.\n"
    "  report              Writes a report for a support request to the Downloads folder.\n"
    "  reset               Reinstalls Windows and Steam, keeping the installed games, the sign-in "
    "and the saves.\n"
    "  restart-steam       Ends the session and opens Steam again with the next remedy for a "
    "Steam that does not open.\n"
    "  retina-off          Draws the game at half the display's resolution again, for speed.\n"
    "  retina-on           Draws the game at the display's full resolution: sharper, but "
    "slower.\n"
    "  setup               Prepares, then installs Windows Steam and opens it.\n"
    "  steam               Opens Steam in the background.\n"
    "  stop                Ends this game's session.\n"
    "  watch               Follows the running Steam session until Steam's window is open or a "
    "fault is seen.\n";
// Goes to standard output with exit status 1, while the list above goes to standard error.
const std::string unknownAction = "ERROR: Unknown action.\n";

// Copies the built-in profile for each id and changes only the id and the optimization, so the id
// decides whether the catalog is accepted. Ids are not checked here: a caller may pass a bad one
// such as "a b" on purpose.
std::string catalogWith(const std::vector<std::string>& ids) {
    auto array = nlohmann::json::array();
    for (const auto& id : ids) {
        auto profile = hollisk::GameProfile::aoeIV();
        profile.id = id;
        profile.optimization = "none";
        array.push_back(profileJSON(profile));
    }
    return array.dump();
}

} // namespace

TEST(CommandEntry, GameSelection) {
    TestBundle bundle;
    writeText(bundle.resources() / "games.json", catalogWith({"aoe4", "other"}));
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string out;
        fs::path rootCreated; // empty: no data root may appear
    };
    // The first three cases are refused before a data root exists. The last two reach the unknown
    // action, which shows that the game was accepted, and the lock file shows which root was used.
    // A trailing "--game" has no value and ends up in the root of aoe4.
    const Case cases[] = {
        {"unknown game with a command", {"--game", "nope", "--command", "x"}, "Unknown game\n", {}},
        {"unknown game without a command", {"--game", "nope"}, "Unknown game\n", {}},
        {"ids compare exactly", {"--command", "x", "--game", "AOE4"}, "Unknown game\n", {}},
        {"--game last means the default",
         {"--command", "x", "--game"},
         unknownAction,
         bundle.defaultRoot("aoe4")},
        {"--game chooses the data root",
         {"--game", "other", "--command", "x"},
         unknownAction,
         bundle.defaultRoot("other")},
    };
    for (const auto& c : cases) {
        // A root left by an earlier case would fail the check that none appears, or let the check
        // for the lock file pass without this run having made it.
        fs::remove_all(bundle.data());
        const auto outcome = bundle.run(c.arguments);
        EXPECT_EQ(outcome.out, c.out) << c.name;
        EXPECT_EQ(outcome.status, 1) << c.name;
        if (c.rootCreated.empty())
            EXPECT_FALSE(fs::exists(bundle.data() / "Hollisk/Games")) << c.name;
        else
            EXPECT_TRUE(fs::exists(c.rootCreated / "operation.lock")) << c.name;
    }
}

TEST(CommandEntry, UnknownActionIsReportedUnderTheLocks) {
    TestBundle bundle;
    const auto root = bundle.scratch() / "root";
    // "Check" shows that case matters, and "setup-all" that a known name at the start is not
    // enough. The empty string still counts as a given command, and "--hud" straight after
    // --command is taken as the action's name, not as the option.
    for (const char* action : {"Check", "", "--hud", "setup-all"}) {
        const auto outcome = bundle.run({"--hud", "--command", action, "--data-root", root});
        EXPECT_EQ(outcome.out, unknownAction) << action;
        EXPECT_EQ(outcome.err, actionList) << action;
        EXPECT_EQ(outcome.status, 1) << action;
    }
    struct stat info {};
    ASSERT_EQ(::stat((root / "operation.lock").c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also carries. 0600 leaves the lock file to
    // its owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_size, 0);
    // No logs or other folders: an unknown action stops before any work that would write to the
    // root.
    EXPECT_EQ(listFolder(root), std::vector<std::string>{"operation.lock"});
    EXPECT_TRUE(fs::exists(bundle.leaseFile()));
}

TEST(CommandEntry, TheReadmeDescribesEveryActionAsTheCommandDoes) {
    const auto readme = readText(VANTRY_README);
    for (const auto& entry : hollisk::actions()) {
        const std::string name = entry.command;
        const auto row = "| `" + name + "` | " + entry.description;
        EXPECT_NE(readme.find(row), std::string::npos) << row;
        // The spaces around the name make it match whole: without the trailing one, "play" would
        // be found in "play-plain" even if its own line were gone.
        EXPECT_NE(actionList.find("  " + name + " "), std::string::npos) << name;
    }
}

TEST(CommandEntry, CommandAsLastArgumentMeansTheWindow) {
    TestBundle bundle;
    // With no value after it, --command does not select command mode. The program tries to open
    // its window and fails for want of a display, before any data folder is made.
    const auto outcome = bundle.run({"--command"});
    EXPECT_EQ(outcome.out, "");
    EXPECT_NE(outcome.err.find("needs a display"), std::string::npos) << outcome.err;
    EXPECT_FALSE(fs::exists(bundle.data() / "Hollisk"));
}

TEST(CommandEntry, CatalogThatCannotBeLoaded) {
    TestBundle bundle;
    struct Case {
        const char* name;
        std::optional<std::string> catalog; // none: the file is missing
        std::string errStart;
    };
    // Only the start of each message is compared, because the JSON library goes on with details of
    // its own. "[{" breaks off and fails in the parser, while the numeric id is valid JSON and
    // fails later, when it is read as a string.
    const Case cases[] = {
        {"missing", std::nullopt,
         "Vantry couldn't open\nThe game library is missing. Please reinstall this app.\n"},
        {"not JSON", "[{", "Vantry couldn't open\n[json.exception.parse_error"},
        {"wrong type", R"([{"id": 4}])", "Vantry couldn't open\n[json.exception."},
        {"empty", "[]", "Vantry couldn't open\nThe game library contains duplicate or missing"},
        {"invalid profile", catalogWith({"a b"}),
         "Vantry couldn't open\nThis game profile is invalid.\n"},
    };
    for (const auto& c : cases) {
        // Removing comes first so that the "missing" case finds no catalog from the bundle or an
        // earlier case. Removing a file that is not there is no error.
        fs::remove(bundle.resources() / "games.json");
        if (c.catalog) writeText(bundle.resources() / "games.json", *c.catalog);
        // Both modes are tried because this failure is reported alike in them: on standard error,
        // with standard output empty even when a command was given.
        for (const auto& arguments :
             {std::vector<std::string>{"--command", "x"}, std::vector<std::string>{}}) {
            const auto outcome = bundle.run(arguments);
            EXPECT_EQ(outcome.status, 1) << c.name;
            EXPECT_EQ(outcome.out, "") << c.name;
            EXPECT_TRUE(outcome.err.starts_with(c.errStart)) << c.name << ": " << outcome.err;
        }
    }
    EXPECT_FALSE(fs::exists(bundle.data() / "Hollisk")) << "nothing is written before the catalog";
}

TEST(CommandEntry, UnusableDataRootIsRefusedWithASentence) {
    TestBundle bundle;
    // This folder is not created: the path is refused for its spelling alone, and the check at the
    // end confirms that the refusal did not make it.
    const auto colon = bundle.scratch() / "games:aoe4";
    struct Case {
        const char* name;
        std::string root;
        std::string reason;
    };
    const Case cases[] = {
        {"empty", "",
         "The data folder given with --data-root is empty. Name a folder, or leave the option out "
         "to use the default one."},
        {"colon", colon.string(),
         "Vantry can't use the data folder " + colon.string() +
             ": Wine reads the \":\" in its path as a separator. Choose a folder without \":\" "
             "in its path."},
    };
    for (const auto& c : cases) {
        const auto command = bundle.run({"--command", "check", "--data-root", c.root});
        EXPECT_EQ(command.status, 1) << c.name;
        // A command puts the reason on standard output behind "ERROR: ", and the window puts the
        // same sentence on standard error under its title.
        EXPECT_EQ(command.out, "ERROR: " + c.reason + "\n") << c.name;
        // The window reports it as it reports a catalog it cannot open, never by crashing.
        const auto window = bundle.run({"--data-root", c.root});
        EXPECT_EQ(window.status, 1) << c.name;
        EXPECT_EQ(window.err, "Vantry couldn't open\n" + c.reason + "\n") << c.name;
    }
    // Nothing under the default folder either: an empty --data-root must not quietly fall back to
    // it.
    EXPECT_FALSE(fs::exists(colon));
    EXPECT_FALSE(fs::exists(bundle.data() / "Hollisk"));
}

TEST(CommandEntry, ResourcesAreFoundBesideTheExecutableNotTheWorkingFolder) {
    TestBundle bundle;
    // This id is in no other catalog, so a program that read games.json from the working folder
    // would answer "Unknown game".
    writeText(bundle.resources() / "games.json", catalogWith({"only-here"}));
    const auto outcome = bundle.run({"--game", "only-here", "--command", "x"});
    EXPECT_EQ(outcome.out, unknownAction);
}

TEST(CommandEntry, LeaseHeldExclusivelyRefusesBeforeTouchingTheDataRoot) {
    TestBundle bundle;
    // The variable lives to the end of the test, so the lease is still held while the command
    // runs.
    auto updater = holdLock(bundle.leaseFile(), "ex");
    const auto root = bundle.scratch() / "root";
    const auto outcome = bundle.run({"--command", "x", "--data-root", root});
    EXPECT_EQ(outcome.out, leaseBusy);
    EXPECT_EQ(outcome.status, 1);
    // The lease has to be taken before the root is created, or a refused command would leave a new
    // folder behind.
    EXPECT_FALSE(fs::exists(root));
}

TEST(CommandEntry, OneCommandPerDataRoot) {
    TestBundle bundle;
    const auto root = bundle.scratch() / "root";
    auto busy = holdLock(root / "operation.lock", "ex");

    // Another spelling of the same folder finds the same lock.
    for (const auto& spelling :
         {root.string(), root.string() + "/", (root / "../root/.").string()}) {
        const auto outcome = bundle.run({"--command", "x", "--data-root", spelling});
        EXPECT_EQ(outcome.out, lockBusy) << spelling;
        EXPECT_EQ(outcome.status, 1) << spelling;
    }
    // A second data root is not affected, and shared leases coexist.
    auto sharedLease = holdLock(bundle.leaseFile(), "sh");
    // The first root's lock is still held here. The command gets through because it uses another
    // root and takes its lease shared, which an exclusive request could not do beside sharedLease.
    const auto other = bundle.run({"--command", "x", "--data-root", bundle.scratch() / "other"});
    EXPECT_EQ(other.out, unknownAction);
}

TEST(CommandEntry, LocksAreReleasedWhenTheCommandEnds) {
    TestBundle bundle;
    const auto root = bundle.scratch() / "root";
    bundle.run({"--command", "x", "--data-root", root});
    EXPECT_EQ(
        runProgram(childProgram(), {"try-flock", (root / "operation.lock").string(), "ex"}).status,
        0);
    // Asks for an exclusive lock, since a shared one would succeed even if the ended command's
    // shared lease were still held.
    EXPECT_EQ(runProgram(childProgram(), {"try-flock", bundle.leaseFile().string(), "ex"}).status,
              0);
}

TEST(CommandEntry, BadDataRoots) {
    TestBundle bundle;
    writeText(bundle.scratch() / "file", "keep");
    // A folder in the lock file's place makes opening it fail even for root, whom file permissions
    // would not stop.
    fs::create_directories(bundle.scratch() / "lockdir/operation.lock");
    struct Case {
        const char* name;
        fs::path root;
        std::string outStart;
    };
    const Case cases[] = {
        {"a file stands in the way", bundle.scratch() / "file", "ERROR: filesystem error: "},
        {"a file stands above it", bundle.scratch() / "file/root", "ERROR: filesystem error: "},
        {"the lock file cannot be opened", bundle.scratch() / "lockdir",
         "ERROR: Could not open the operation lock.\n"},
    };
    for (const auto& c : cases) {
        const auto outcome = bundle.run({"--command", "x", "--data-root", c.root});
        EXPECT_TRUE(outcome.out.starts_with(c.outStart)) << c.name << ": " << outcome.out;
        // One line break means one line: the error stands alone, with no progress line before it
        // and no second message after it.
        EXPECT_EQ(std::count(outcome.out.begin(), outcome.out.end(), '\n'), 1) << c.name;
        EXPECT_EQ(outcome.status, 1) << c.name;
    }
    EXPECT_EQ(readText(bundle.scratch() / "file"), "keep");
}
