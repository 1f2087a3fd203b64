/*
 * Runs the app's executable as a child process on a scratch data root and compares what it prints,
 * its exit status and the files it leaves. A test first lays out files that put the root in some
 * state, such as a ready marker, an engine script or a game file, then runs "check", "stop",
 * "watch", "prepare" or "plain-start" on it. The child shares nothing with the test but these
 * files, so they must be in place before it starts. Where another process has to be alive
 * meanwhile, the test waits for a line from it before going on.
 */
#include "Core/Digest.h"
#include "Core/GameProfile.h"
#include "Core/Runtime.h"
#include "Core/SteamObservations.h"
#include "CraftedPe.h"
#include "FakeEngine.h"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <unistd.h>

using namespace testing_support;

namespace {

// Printed ahead of the data location, so it stands even in a report that later fails. It ends in a
// newline, which has to be cut off where the text is compared with a single line read from a
// process.
const std::string hostLine = "Apple Silicon, macOS and Rosetta compatibility checks passed.\n";

// GoogleTest builds a new fixture for each test, so no test sees another's data root. The members
// depend on one another in the order they are declared: root needs the bundle's scratch folder,
// and runtime needs both.
class Check : public ::testing::Test {
  protected:
    // Must stay the first member, as the two below are built from its paths.
    TestBundle bundle;
    // Only a path: the fixture does not create the folder, so a test can watch the command make
    // it, or create it beforehand by writing a file into it.
    fs::path root = bundle.scratch() / "root";
    // The test's own view of the same root, used for finding where Steam, the game, the prefix and
    // the observations belong. The child process gets only the root's path, so changing this
    // object would not change what the command does.
    hollisk::Runtime runtime{root, bundle.resources(), hollisk::GameProfile::aoeIV(),
                             testHost(bundle.scratch())};

    // Blocks until the command has ended. Tests that need it still running start it through
    // Background instead.
    Outcome check() const { return bundle.run({"--command", "check", "--data-root", root}); }
    // The name in the selection and the folder's ending must agree: "t" picks engine-t. The body
    // is run when the command asks the engine for its version, so its output and exit status
    // decide that part of the report.
    void selectEngine(const std::string& wineBody) const {
        writeScript(root / "engine-t/bin/wine", wineBody);
        writeText(root / "engine-selection.json", R"({"current":"t"})");
    }
};

// What the report says of the settings when no game-settings.json exists. Both lines come without
// the note about Steam's next start, since no choice is waiting.
const std::string settingsOff = "Sharper graphics (Retina): off\n\u2318 Command as Ctrl: off\n";

} // namespace

// With no engine chosen there is no version line between the data location and the "Runtime:"
// line.
TEST_F(Check, FreshDataRoot) {
    const auto outcome = check();
    EXPECT_EQ(outcome.out,
              hostLine + "Data location: " + root.string() +
                  "\nRuntime: not set up | Steam: not installed | AoE IV: not installed\n" +
                  settingsOff);
    EXPECT_EQ(outcome.status, 0);
    // Even a command that only reports creates the root, its log folder and the lock file, and
    // nothing else.
    EXPECT_EQ(listFolder(root), (std::vector<std::string>{"logs", "operation.lock"}));
}

// An unusable selection must not fail the check: it falls back and reports the problem on standard
// error alone. The three cases cover text that does not parse, JSON with the wrong type, and a
// path that cannot be read as a file.
TEST_F(Check, ASelectionItCannotUseIsLoggedOnceAndTheShippedEngineUsed) {
    struct Case {
        const char* name;
        std::optional<std::string> selection; // none: a folder in the file's place
        std::string logged;                   // what follows "files: " on standard error
    };
    const auto file = (root / "engine-selection.json").string();
    const Case cases[] = {
        {"not JSON", "{", file + " names no engine"},
        {"a number for the engine", R"({"current": 4})", file + " names no engine"},
        {"a folder", std::nullopt, "Could not read the file"},
    };
    for (const auto& c : cases) {
        // The first two cases leave a regular file under the name where the last one needs a
        // folder, and creating a folder over a file fails.
        fs::remove_all(root);
        if (c.selection)
            writeText(root / "engine-selection.json", *c.selection);
        else
            fs::create_directories(root / "engine-selection.json");
        const auto outcome = check();
        // Standard output is the check's as ever: the window parses it.
        EXPECT_EQ(outcome.out,
                  hostLine + "Data location: " + root.string() +
                      "\nRuntime: not set up | Steam: not installed | AoE IV: not installed\n" +
                      settingsOff)
            << c.name;
        EXPECT_EQ(outcome.status, 0) << c.name;
        // The prefix has to be the very start, so nothing else may be written to standard error
        // before it.
        EXPECT_TRUE(outcome.err.starts_with("files: ")) << c.name << ": " << outcome.err;
        EXPECT_NE(outcome.err.find(c.logged), std::string::npos) << c.name << ": " << outcome.err;
        // One newline means one message, however many times the command looks at the selection
        // during its run.
        EXPECT_EQ(std::ranges::count(outcome.err, '\n'), 1) << c.name << ": " << outcome.err;
    }
}

// The marker file alone decides "Runtime: ready". No engine is selected, so no version is printed
// either.
TEST_F(Check, MarkerWithoutEngine) {
    writeText(root / "runtime-ready", "runtime-v1\n");
    const auto outcome = check();
    EXPECT_EQ(outcome.out, hostLine + "Data location: " + root.string() +
                               "\nRuntime: ready | Steam: not installed | AoE IV: not installed\n" +
                               settingsOff);
}

// Compares two files: game-settings.json holds what was chosen, and the prefix's file what was
// last applied. A setting gets the note while the two do not agree.
TEST_F(Check, GameSettingsChosenWhileSteamWasOpenWaitForItsNextStart) {
    writeText(root / "runtime-ready", "runtime-v1\n");
    writeText(root / "game-settings.json", R"({"retina":true,"commandIsCtrl":false})");
    const std::string ready = "Runtime: ready | Steam: not installed | AoE IV: not installed\n";
    // With no record of what was applied, even a setting chosen as off is announced as waiting.
    auto outcome = check();
    EXPECT_TRUE(outcome.out.ends_with(ready +
                                      "Sharper graphics (Retina): on (from Steam's next start)\n"
                                      "\u2318 Command as Ctrl: off (from Steam's next start)\n"))
        << outcome.out;
    // What the prefix's registry was given last.
    writeText(runtime.prefix() / "vantry-game-settings.json", R"({"retina":true})");
    // The record now has retina as true, which matches the choice. It leaves out commandIsCtrl,
    // and the missing entry counts as off, which matches too, so both notes go.
    outcome = check();
    EXPECT_TRUE(outcome.out.ends_with(ready + "Sharper graphics (Retina): on\n"
                                              "\u2318 Command as Ctrl: off\n"))
        << outcome.out;
}

// The fake engine pads its version with two spaces and a blank line, and the report shows just
// "wine-9.9 (test)". Steam counts as installed with an empty file in its place; the build number
// comes from the manifest's buildid.
TEST_F(Check, InstalledGameWhoseDigestDiffers) {
    selectEngine("printf '  wine-9.9 (test)\\n\\n'");
    writeText(runtime.steam(), "");
    writeText(runtime.game(), "not the validated build");
    writeText(runtime.steam().parent_path() / "steamapps/appmanifest_1466860.acf",
              "\"AppState\"\n{\n\t\"StateFlags\"\t\t\"4\"\n\t\"buildid\"\t\t\"15046223\"\n}\n");
    const auto outcome = check();
    EXPECT_EQ(outcome.out, hostLine + "Data location: " + root.string() + "\nwine-9.9 (test)\n" +
                               "Runtime: not set up | Steam: installed | AoE IV: installed\n" +
                               settingsOff + "Game build: 15046223, SHA-256 " +
                               hollisk::digest(runtime.game()) +
                               " (not the validated build).\n"
                               "Game update needs revalidation; optimized launch is blocked.\n");
    // A build that differs is a finding of the check, not a failure of it, so the status stays 0
    // although the optimized launch is blocked.
    EXPECT_EQ(outcome.status, 0);
    EXPECT_TRUE(fs::exists(root / "game-digest.json")) << "the digest is kept for the next look";
}

// The engine's kernel32.dll exports only FindFirstFileW, while the game imports two other names
// from it. The plain import is reported to the user; the one marked as delayed is only kept in the
// file. Library names are matched without regard to case and shown without their ending:
// KERNEL32.dll becomes "kernel32."
TEST_F(Check, NamesTheFunctionsTheBuildUsesThatTheEngineLacks) {
    selectEngine("printf '  wine-9.9 (test)\\n\\n'");
    writeText(root / "engine-t/lib/wine/x86_64-windows/kernel32.dll",
              CraftedPe{.exports = {{"FindFirstFileW", ""}}}.bytes());
    writeText(runtime.steam(), "");
    writeText(runtime.game(), CraftedPe{.imports = {{"KERNEL32.dll", {"FindNextFileNameW"}},
                                                    {"kernel32.dll", {"Gone"}, true}}}
                                  .bytes());
    const auto outcome = check();
    EXPECT_TRUE(outcome.out.ends_with(
        "Game update needs revalidation; optimized launch is blocked.\n"
        "This build of Age of Empires IV uses Windows functions this engine lacks: "
        "kernel32.FindNextFileNameW. The game may stop when it needs them; Vantry will need an "
        "update.\n"))
        << outcome.out;
    EXPECT_EQ(outcome.status, 0);
    const auto kept = nlohmann::json::parse(readText(root / "import-check.json"));
    EXPECT_EQ(kept.at("missingDelayed"), nlohmann::json::array({"kernel32.Gone"}));
}

// The digest is taken from the file just written, so the profile matches whatever its content is.
// The profile reaches the command through the bundle's games.json, which therefore has to be
// written before the run. No manifest is laid down, hence "Game build: unknown".
TEST_F(Check, GameMatchingItsProfilesDigest) {
    writeText(runtime.game(), "validated build");
    auto profile = hollisk::GameProfile::aoeIV();
    profile.optimization = "none";
    profile.validatedSHA256 = hollisk::digest(runtime.game());
    writeText(bundle.resources() / "games.json",
              nlohmann::json::array({profileJSON(profile)}).dump());
    const auto outcome = check();
    EXPECT_TRUE(outcome.out.ends_with("Game build: unknown, SHA-256 " + *profile.validatedSHA256 +
                                      " (the validated build).\n"
                                      "Game version matches the optimized build.\n"))
        << outcome.out;
}

// The engine's own status 3 appears in the message, but the command exits with 1. What was printed
// before the version was asked for stays, and the lines on runtime, settings and game are never
// reached.
TEST_F(Check, FailingVersionEndsTheReportAfterTheDataLocation) {
    selectEngine("echo 'no engine here'; exit 3");
    const auto outcome = check();
    EXPECT_EQ(outcome.out, hostLine + "Data location: " + root.string() +
                               "\nERROR: wine failed (3). no engine here\n\nLogs: " +
                               (root / "logs").string() + "\n");
    EXPECT_EQ(outcome.status, 1);
}

TEST_F(Check, TwoCommandsRacingOnOneDataRoot) {
    // A check that takes a second, so the two overlap for certain.
    selectEngine("sleep 1; echo wine-slow");
    // Runs in the background so that the test can start a second command while this one sits in
    // the engine's one-second sleep.
    Background first(bundle.executable(), {"--command", "check", "--data-root", root.string()},
                     bundle.environment());
    // Seeing this line shows that the first command is under way. The test relies on the lock
    // being taken before the line is printed, and on the line coming out at once: were it held
    // back until the sleep ended, the second command could find the lock free.
    ASSERT_EQ(first.readLine(), hostLine.substr(0, hostLine.size() - 1));
    // A command that finds the lock taken gives up with a message instead of queueing behind it.
    const auto second = bundle.run({"--command", "stop", "--data-root", root});
    EXPECT_EQ(second.out, "ERROR: Another setup or launch is already in progress. Please wait "
                          "for it to finish.\n");
    EXPECT_EQ(second.status, 1);
    // The refused command must leave the first one undisturbed, which still ends well.
    EXPECT_EQ(first.wait(), 0);
    // The second data root next to it was never blocked.
    EXPECT_EQ(bundle.run({"--command", "stop", "--data-root", bundle.scratch() / "other"}).status,
              0);
}

// Nothing to stop counts as success, even on a data root that does not exist yet.
TEST_F(Check, StopWithoutAServerPrintsNothing) {
    const auto outcome = bundle.run({"--command", "stop", "--data-root", root});
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.status, 0);
}

TEST_F(Check, ANewDataFolderIsPrivate) {
    // Steam's sign-in files will live in it.
    ASSERT_EQ(check().status, 0);
    // The mask leaves only the read, write and execute bits, so a set-group bit inherited from the
    // parent folder would not matter. The rest must be exactly 0700; a folder made with the common
    // umask 022 would be 0755 and fail.
    EXPECT_EQ(fs::status(root).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(Check, DataFoldersWhoseSessionWouldReachOtherProgramsAreRefused) {
    // A catalog of two games, so there is another game's data folder to overlap.
    auto other = hollisk::GameProfile::aoeIV();
    // Only the id and title differ from the first game's profile. The id gives the second game a
    // default data folder of its own, which the last three cases touch from the same place, from
    // inside and from around.
    other.id = "other";
    other.title = "Other Game";
    writeText(
        bundle.resources() / "games.json",
        nlohmann::json::array({profileJSON(hollisk::GameProfile::aoeIV()), profileJSON(other)})
            .dump());
    const auto app = bundle.contents().parent_path();
    struct Case {
        const char* name;
        fs::path folder;
        std::string why;
    };
    // Each protected folder is tried directly, and some through a link, since comparing the paths
    // as typed would miss those. One linked path ends in a folder that does not exist, so links
    // must be followed in the part that does. The message repeats the folder as it was given but
    // names the app by its real path.
    const Case cases[] = {
        {"the whole disk", "/", "it is the whole disk. Choose a folder of its own for the game."},
        {"the home folder", bundle.home(),
         "it is your home folder, where the game's files would mix with yours. Choose a folder "
         "of its own for the game."},
        {"the home folder through a link", bundle.scratch() / "home-link",
         "it is your home folder, where the game's files would mix with yours. Choose a folder "
         "of its own for the game."},
        {"the folder holding the app", app.parent_path(),
         "it holds Vantry itself (" + app.string() +
             "). Choose a folder outside the app's folder."},
        {"the app itself", app,
         "it holds Vantry itself (" + app.string() +
             "). Choose a folder outside the app's folder."},
        {"inside the app", app / "Contents/Vantry data",
         "it is inside Vantry itself (" + app.string() +
             "). Choose a folder outside the app's folder."},
        {"inside the app through a link", bundle.scratch() / "app-link/Contents/data",
         "it is inside Vantry itself (" + app.string() +
             "). Choose a folder outside the app's folder."},
        {"another game's data folder", bundle.defaultRoot("other"),
         "it overlaps the data folder of Other Game (" + bundle.defaultRoot("other").string() +
             "). Choose a folder of its own for each game."},
        {"inside another game's data folder", bundle.defaultRoot("other") / "mine",
         "it overlaps the data folder of Other Game (" + bundle.defaultRoot("other").string() +
             "). Choose a folder of its own for each game."},
        {"around another game's data folder", bundle.data() / "Hollisk",
         "it overlaps the data folder of Other Game (" + bundle.defaultRoot("other").string() +
             "). Choose a folder of its own for each game."},
    };
    // The home folder must exist, or the link to it would lead nowhere.
    fs::create_directories(bundle.home());
    fs::create_directory_symlink(bundle.home(), bundle.scratch() / "home-link");
    fs::create_directory_symlink(app, bundle.scratch() / "app-link");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto outcome = bundle.run({"--command", "stop", "--data-root", c.folder});
        EXPECT_EQ(outcome.out, "ERROR: Vantry can't use the data folder " + c.folder.string() +
                                   ": " + c.why + "\n");
        EXPECT_EQ(outcome.status, 1);
    }
    // A refusal has to come before the root, logs or lock are created. Any of the nested cases
    // would otherwise have left its parent folder behind here.
    EXPECT_FALSE(fs::exists(bundle.defaultRoot("other"))) << "nothing was created";
    EXPECT_FALSE(fs::exists(app / "Contents/Vantry data")) << "nothing was written in the app";
    EXPECT_FALSE(fs::exists(app / "Contents/data")) << "nothing was written in the app";
    // A folder beside them is fine.
    EXPECT_EQ(bundle.run({"--command", "stop", "--data-root", bundle.scratch() / "mine"}).status,
              0);
}

// Being located under the data root's engine is not enough to be stopped: the command must spare
// itself and its parent process. Both are copied into engine-copy to give them such paths.
TEST_F(Check, StopNeverEndsItselfOrWhatStartedIt) {
    // A command whose program lies inside the data root's engine, started by a shell that lies
    // there too: neither is the game's session, whatever their paths say.
    const auto bin = root / "engine-copy/bin";
    fs::create_directories(bin);
    fs::copy_file(VANTRY_COMMAND_WITH_SOURCES, bin / "command");
    fs::copy_file("/bin/sh", bin / "sh");
    // With "sh -c", the first argument after the script becomes $0, here the copied command,
    // followed by the executable and the root. The echo proves both survived: a killed shell
    // prints nothing, and a command ended by SIGTERM would show as status 143, which is 128 + 15.
    const auto outcome =
        runProgram(bin / "sh",
                   {"-c",
                    "\"$0\" \"$1\" \"$2\" stop https://x.invalid/a 0 https://x.invalid/b 0; echo "
                    "\"status $?\"",
                    (bin / "command").string(), bundle.executable().string(), root.string()},
                   bundle.environment());
    EXPECT_EQ(outcome.out, "status 0\n");
    EXPECT_EQ(outcome.status, 0);
}

TEST_F(Check, AnotherUsersDataFolderIsRefusedAndLeftAsItIs) {
    // As root (the tests here run as root) on a data folder of someone else's: stopping would
    // see none of that user's processes, and a lock left behind would shut them out.
    if (::geteuid() != 0) GTEST_SKIP() << "only root can hand a folder to another user";
    writeText(root / "runtime-ready", "runtime-v1\n");
    fs::create_directories(root / "logs");
    // lchown changes a link itself and not what it points to. The iterator yields only what is
    // inside the root, so the root is handed over separately below.
    for (const auto& entry : fs::recursive_directory_iterator(root))
        ASSERT_EQ(::lchown(entry.path().c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chown(root.c_str(), 65534, 65534), 0);
    for (const char* action : {"stop", "prepare"}) {
        SCOPED_TRACE(action);
        const auto outcome = bundle.run({"--command", action, "--data-root", root});
        EXPECT_EQ(outcome.out, "ERROR: The data folder " + root.string() +
                                   " belongs to another user of this computer, whose game and "
                                   "Steam only they can set up, open or stop. Run Vantry as that "
                                   "user. Nothing was changed.\n");
        EXPECT_EQ(outcome.status, 1);
        // No operation.lock has appeared, unlike after a check of a fresh root, and the log folder
        // below is still empty. The second action therefore meets the same state as the first.
        EXPECT_EQ(listFolder(root), (std::vector<std::string>{"logs", "runtime-ready"}));
        EXPECT_EQ(listFolder(root / "logs"), std::vector<std::string>{});
    }
}

TEST_F(Check, SaysWhenSteamsLastSessionEndedInAFault) {
    const std::string line = "Steam's last session ended in a fault: Steam keeps closing within "
                             "seconds of opening.\n";
    // Builds one session record, varying only its outcome.
    const auto session = [](const std::string& outcome) {
        return R"({"started":1765700000,"remedy":"","outcome":")" + outcome +
               R"(","signals":[[0,"client-start"]]})";
    };
    struct Case {
        const char* name;
        std::optional<std::string> record;
        bool said;
    };
    // Only the last session in the record counts, so a fault followed by a session whose window
    // opened is not mentioned. A record cut off in the middle is treated like none at all.
    const Case cases[] = {
        {"no record", std::nullopt, false},
        {"the last one faulted", R"({"sessions":[)" + session("client-exits") + "]}", true},
        {"an earlier one faulted, the last opened its window",
         R"({"sessions":[)" + session("client-exits") + "," + session("window-up") + "]}", false},
        {"a damaged record", R"({"sessions":[)", false},
    };
    for (const auto& c : cases) {
        // Clears the previous case's record; removing a file that is not there is no error.
        fs::remove(root / "steam-watch.json");
        if (c.record) writeText(root / "steam-watch.json", *c.record);
        const auto outcome = check();
        EXPECT_EQ(outcome.status, 0) << c.name;
        EXPECT_EQ(outcome.out.find(line) != std::string::npos, c.said) << c.name << outcome.out;
    }
}

TEST_F(Check, WatchTakesNoLockAndNeedsASession) {
    // A command holding the data folder does not keep the watch from answering.
    fs::create_directories(root);
    // Another process holds the lock exclusively for the whole run. Waiting for "locked" makes
    // sure of that before the watch starts.
    Background holder(childProgram(),
                      {"flock", (root / "operation.lock").string(), "ex", "sleep", "60"});
    ASSERT_EQ(holder.readLine(), "locked");
    const auto outcome = bundle.run({"--command", "watch", "--data-root", root});
    // The complaint about Steam, rather than the one about another setup in progress, shows that
    // the lock was not consulted.
    EXPECT_EQ(outcome.out,
              "ERROR: Steam is not running. Open Steam first (the command \"steam\").\n");
    EXPECT_EQ(outcome.status, 1);
}

TEST_F(Check, WatchEndsOnceItSeesTheGameRun) {
    // The game, which Steam started: a process of the session running its executable.
    const auto executable = root / "engine/lib/wine/wine-preloader";
    fs::create_directories(executable.parent_path());
    fs::copy_file(childProgram(), executable);
    // The copied program runs from the root's engine folder, which makes it part of the session,
    // and shows itself under the Windows path given after "as". The two raw strings join into one
    // path.
    Background game(executable, {"as",
                                 R"(C:\Program Files (x86)\Steam\steamapps\common\Age of Empires )"
                                 R"(IV\RelicCardinal.exe)",
                                 "println", "up", "sleep", "60"});
    ASSERT_EQ(game.readLine(), "up");

    Background watch(bundle.executable(), {"--command", "watch", "--data-root", root.string()},
                     bundle.environment());
    EXPECT_EQ(watch.readLine(), "Watching Steam until its window opens…");
    // Nothing is judged while the game runs: without an end here it would watch for 30 minutes.
    ASSERT_EQ(watch.readLine(std::chrono::seconds(30)), "Age of Empires IV is running.");
    // No value means the output has ended, so the line about the game was the last one.
    EXPECT_EQ(watch.readLine(), std::nullopt);
    EXPECT_EQ(watch.wait(), 0);
    // Read only after the process has ended, when its record is complete. One watch leaves one
    // session in the file.
    const auto seen = hollisk::readObservations(runtime.observationsFile());
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].outcome, "game-running");
    EXPECT_EQ(seen[0].seen.front().what, "busy");
}

// Forgetting means deleting the file. The command itself does not start Steam; the change shows at
// its next start.
TEST_F(Check, PlainStartForgetsTheRemedy) {
    writeText(root / "steam-remedy.json", R"({"remedy":"single-process"})");
    const auto outcome = bundle.run({"--command", "plain-start", "--data-root", root});
    EXPECT_EQ(outcome.out, "Steam starts as usual from its next start.\n");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_FALSE(fs::exists(root / "steam-remedy.json"));
}
