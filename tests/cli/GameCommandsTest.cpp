// The game commands end to end: the test bundle with a fake engine, run as a user would.
#include "Core/Digest.h"
#include "Core/GameProfile.h"
#include "Core/ResetJournal.h"
#include "Core/Runtime.h"
#include "Eventually.h"
#include "FakeEngine.h"

#include <csignal>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

using namespace testing_support;

namespace {

// Printed once for each host check, so a command that checks twice, as setup does, prints it
// twice.
const std::string hostLine = "Apple Silicon, macOS and Rosetta compatibility checks passed.\n";
// Appears when a command installs the engine from the bundle. A later command on the same root
// finds it in place and leaves these lines out.
const std::string engineLines =
    "Updating game components. Steam, games and saves will stay in place…\n"
    "Game components updated. The previous engine has been retained for recovery.\n";
const std::string steamLine =
    "Steam launch requested. Initial client updates can take a few minutes.\n";

// Runs the program against one data root in the scratch folder. The Runtime member works on the
// same root inside the test process and serves to find paths and arrange files; the behaviour
// under test is that of the separate program started by command().
class GameCommands : public ::testing::Test {
  protected:
    TestBundle bundle;
    // The order of these members matters: the root and the Runtime are built from the bundle, so
    // the bundle has to be declared, and thus constructed, before them.
    fs::path root = bundle.scratch() / "root";
    hollisk::Runtime runtime{root, bundle.resources(), hollisk::GameProfile::aoeIV(),
                             testHost(bundle.scratch())};

    void SetUp() override {
        FakeEngine engine(bundle.resources());
        engine.setWine(fakeWine);
    }
    // Each call is a new process, so one command affects the next only through files. Extra
    // arguments go after the data root.
    Outcome command(const std::string& action, std::vector<std::string> more = {}) const {
        std::vector<std::string> arguments = {"--command", action, "--data-root", root.string()};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return bundle.run(arguments);
    }
    // The package unpacked and Steam installed, as a finished download and installer leave them.
    void packageAndSteamInPlace() const {
        // The contents are placeholders: library files holding their own names and an empty Steam
        // program are enough for the commands to take both as installed.
        writeText(runtime.renderer() / "wine/x86_64-unix/d3d12.so", "d3d12");
        for (const char* name : {"dxgi", "d3d11", "d3d12", "atidxx64"})
            writeText(runtime.renderer() / "wine/x86_64-windows" / (std::string(name) + ".dll"),
                      name);
        writeText(runtime.steam(), "");
    }
    // Takes the digest of the game file as it is now, so the file has to be written before this
    // call. Changing it afterwards makes it an unvalidated build again.
    void catalogWithGameDigest() const {
        auto profile = hollisk::GameProfile::aoeIV();
        profile.optimization = "none";
        profile.validatedSHA256 = hollisk::digest(runtime.game());
        writeText(bundle.resources() / "games.json",
                  nlohmann::json::array({profileJSON(profile)}).dump());
    }
    std::vector<std::string> steamCalls(size_t expected) const {
        // The qualified name is needed because this member hides the namespace's function of the
        // same name.
        return testing_support::steamCalls(root, expected);
    }
};

} // namespace

TEST_F(GameCommands, SetupWithoutTheLicenceWritesNothingButTheLock) {
    // With everything else in place, the licence is the only thing left that can stop setup.
    packageAndSteamInPlace();
    const auto before = listFolder(root);
    const auto outcome = command("setup");
    EXPECT_EQ(outcome.out, "ERROR: Please review the setup license in Vantry first.\n");
    EXPECT_EQ(outcome.status, 1);
    // The expected list is the old one plus the lock, sorted again because the listing it is
    // compared with is in order.
    auto after = before;
    after.push_back("operation.lock");
    std::sort(after.begin(), after.end());
    EXPECT_EQ(listFolder(root), after);
    struct stat info {};
    ASSERT_EQ(::stat((root / "operation.lock").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // On a fresh data root too: only the root and its lock appear.
    fs::remove_all(root);
    EXPECT_EQ(command("setup").status, 1);
    EXPECT_EQ(listFolder(root), std::vector<std::string>{"operation.lock"});
}

TEST_F(GameCommands, SetupPreparesAndOpensSteam) {
    packageAndSteamInPlace();
    // The presence of this file in the data root is what lets setup go past its licence check.
    writeText(root / "license-accepted", "2026-12-13");
    const auto outcome = command("setup", {"--hud"});
    EXPECT_EQ(outcome.status, 0) << outcome.out;
    // The whole text is compared, so the order of the steps counts too. The host line comes twice:
    // once before preparing and once more before Steam is started.
    EXPECT_EQ(
        outcome.out,
        hostLine + engineLines +
            "Preparing a fresh Windows environment; no existing Steam accounts are imported…\n"
            "The independent runtime is ready.\n"
            "Steam is installed. Sign in with your own account and install Age of Empires IV "
            "in the default Steam library.\n" +
            hostLine + steamLine);
    // Setup leaves this marker when the prefix is ready. Tests below write the same text
    // themselves to start from a finished setup without running one.
    EXPECT_EQ(readText(root / "runtime-ready"), "runtime-v1\n");
    // The session file keeps the choices Steam was started with; --hud has to reach both this file
    // and Steam's environment.
    EXPECT_EQ(readText(root / "steam-session.json"), R"({"hud":true,"optimized":true})");
    const auto calls = steamCalls(1);
    ASSERT_EQ(calls.size(), 1u);
    // The bars on both sides match the whole entry, so a longer value that starts with 1 would not
    // pass.
    EXPECT_NE(calls[0].find("|MTL_HUD_ENABLED=1|"), std::string::npos) << calls[0];
}

TEST_F(GameCommands, PlayAndInstallOnAReadyDataRoot) {
    packageAndSteamInPlace();
    writeText(root / "runtime-ready", "runtime-v1\n");
    // The game file has to exist before the catalog is written on the next line, which stores its
    // digest.
    writeText(runtime.game(), "the game");
    catalogWithGameDigest();

    auto outcome = command("play");
    EXPECT_EQ(outcome.status, 0) << outcome.out;
    EXPECT_EQ(outcome.out, hostLine + engineLines + "Checking the installed game version…\n" +
                               "AoE IV launch requested. Steam may show a confirmation dialog.\n");
    // The same root again: the engine installed by play is current, so only the host check and the
    // launch are reported.
    outcome = command("install");
    EXPECT_EQ(outcome.out, hostLine + steamLine);
    const auto calls = steamCalls(2);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_TRUE(calls[0].ends_with("-cef-disable-gpu -applaunch 1466860")) << calls[0];
    EXPECT_TRUE(calls[1].ends_with("-cef-disable-gpu steam://install/1466860")) << calls[1];
}

// The built-in catalog's game with a build of its own: not the validated one. (A validated
// build's launch with the optimizations after one without is the core's Steam test: no file
// here has the real game's digest.)
TEST_F(GameCommands, PatchDayPlaysOnWithoutTheOptimizations) {
    packageAndSteamInPlace();
    writeText(root / "runtime-ready", "runtime-v1\n");
    writeText(runtime.game(), "the patched game");

    auto outcome = command("play");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_TRUE(outcome.out.ends_with("ERROR: This game build has not been validated for the "
                                      "optimizations. Please update Vantry.\n"))
        << outcome.out;
    outcome = command("play-plain");
    EXPECT_EQ(outcome.status, 0) << outcome.out;
    EXPECT_TRUE(
        outcome.out.ends_with("Checking the installed game version…\n"
                              "AoE IV launch requested. Steam may show a confirmation dialog.\n"))
        << outcome.out;
    EXPECT_TRUE(steamCalls(1).back().ends_with("-cef-disable-gpu -applaunch 1466860"));
    // The list has exactly one entry, which also shows that the refused play above started no
    // Steam. The entry is empty because play-plain sets none of the variables.
    EXPECT_EQ(steamOptimizations(root), std::vector<std::string>{""})
        << "none of the optimization variables";
    EXPECT_EQ(readText(root / "steam-session.json"), R"({"hud":false,"optimized":false})");

    // Steam opened as usual has them: the launch bridge waits behind Steam's own Play button.
    EXPECT_EQ(command("steam").status, 0);
    // The result is not used. The call is here so that the second start is on record before back()
    // reads the last entry below.
    steamCalls(2);
    EXPECT_EQ(steamOptimizations(root).back(),
              "HARBEN_CODE_CACHE_GAME HARBEN_SIDECAR_PATH HARBEN_SOFTFAULT_GAME ");
    // The flag went from false to true: play-plain holds for its own session and does not change
    // how Steam is opened later.
    EXPECT_EQ(readText(root / "steam-session.json"), R"({"hud":false,"optimized":true})");
}

TEST_F(GameCommands, FailurePaths) {
    struct Case {
        const char* name;
        std::string action;
        std::function<void()> arrange;
        std::string lastLine;
    };
    const std::string keep = "reset-kept-0B7A2D4C-1E2F-4A3B-9C8D-7E6F5A4B3C2D";
    // Builds a root on which steam and play would otherwise get past the setup checks, then adds
    // the journal. The kept folder itself is not made, so the journal alone causes the refusal.
    const auto unfinishedReset = [&] {
        packageAndSteamInPlace(), writeText(root / "runtime-ready", "runtime-v1\n");
        writeText(runtime.game(), "any build");
        hollisk::ResetJournal{keep, hollisk::ResetJournal::Step::restoring, {}, {}}.write(
            runtime.resetJournal());
    };
    const std::string stillResetting =
        "ERROR: Resetting Windows and Steam did not finish. Your game and saves are kept in " +
        (root / keep).string() +
        "; choose Get started (or the command \"setup\") to finish the reset.\n";
    // Each case arranges what the earlier checks ask for and leaves one thing wrong. "play without
    // the game", for example, has the package, Steam and the ready marker, so the missing game is
    // the first thing to fail.
    const Case cases[] = {
        {"steam before setup", "steam", [] {},
         "ERROR: Click Set up Steam before opening the library.\n"},
        {"play without the game", "play",
         [&] { packageAndSteamInPlace(), writeText(root / "runtime-ready", "runtime-v1\n"); },
         "ERROR: Install Age of Empires IV in this Steam client's default library, then choose "
         "Play now.\n"},
        // The unconfigured build's placeholder digest matches no game.
        {"play with an unvalidated game", "play",
         [&] {
             packageAndSteamInPlace(), writeText(root / "runtime-ready", "runtime-v1\n");
             writeText(runtime.game(), "any build");
         },
         "ERROR: This game build has not been validated for the optimizations. Please update "
         "Vantry.\n"},
        {"reset without the licence", "reset",
         [&] { packageAndSteamInPlace(), writeText(root / "runtime-ready", "runtime-v1\n"); },
         "ERROR: Please review the setup license in Vantry first.\n"},
        {"reset before setup", "reset", [&] { writeText(root / "license-accepted", "2026-12-13"); },
         "ERROR: There is no Windows environment to reset yet. Set up Steam first.\n"},
        // Steam started now would make a new library where the kept one goes back.
        {"steam while a reset is unfinished", "steam", unfinishedReset, stillResetting},
        {"play while a reset is unfinished", "play", unfinishedReset, stillResetting},
    };
    for (const auto& c : cases) {
        // Markers left by the case before would carry this one past the check it is meant to fail.
        fs::remove_all(root);
        c.arrange();
        const auto outcome = command(c.action);
        EXPECT_EQ(outcome.status, 1) << c.name;
        // Only the end is compared, because progress lines such as the host check's may come
        // before the error.
        EXPECT_TRUE(outcome.out.ends_with(c.lastLine)) << c.name << ": " << outcome.out;
        // Starting the fake Steam would leave this record, so its absence shows that the refusal
        // came before the launch.
        EXPECT_FALSE(fs::exists(root / "steam-calls")) << c.name << ": nothing started";
    }
}

TEST_F(GameCommands, PrepareOnADiskWithoutRoomSaysSoAndDownloadsNothing) {
    // The data root on a 16 MiB disk of its own: a tmpfs in a mount namespace of the command's.
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small disk needs root";
    const auto disk = bundle.scratch() / "small-disk";
    fs::create_directories(disk);
    // The mount exists only inside the namespace, so the test process cannot look at the disk
    // afterwards. The shell therefore prints the command's status and the folder's contents
    // itself. Status 9 marks a failed mount, apart from the command's own 1. Paths go in as $1 and
    // $2, which spares them any quoting inside the script.
    const auto outcome = runProgram(
        "/usr/bin/unshare",
        {"-m", "/bin/sh", "-c",
         "mount -t tmpfs -o size=16m vantry-test \"$1\" || exit 9\n"
         "\"$2\" --command prepare --data-root \"$1/root\"; echo \"status $?\"; ls -A \"$1/root\"",
         "sh", disk.string(), bundle.executable().string()},
        bundle.environment());
    // 16 MiB is 16 × 1,048,576 = 16,777,216 bytes, shown as 16.8 MB in decimal units; the rounding
    // hides the little that the logs take. ls -A also lists hidden names, so a partial download
    // would show up here.
    EXPECT_EQ(
        outcome.out,
        hostLine +
            "ERROR: Vantry needs about 3 GB free on this disk to set up, and only 16.8 MB are "
            "free. Free up some space, then try again.\n"
            "status 1\n"
            "logs\n"
            "operation.lock\n")
        << outcome.err;
}

TEST_F(GameCommands, AResetThatCannotPutBackForWantOfSpaceSaysWhereTheGameWaits) {
    // A reset stopped while putting back, on a disk of its own (a tmpfs in a mount namespace of
    // the command's) left with three free inodes: the host check's two logs take two, and the
    // folders the save needs above it in the new prefix cannot all be made.
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small disk needs root";
    const auto disk = bundle.scratch() / "small-disk";
    fs::create_directories(disk);
    const std::string keep = "reset-kept-0B7A2D4C-1E2F-4A3B-9C8D-7E6F5A4B3C2D";
    const std::string save = keep + "/drive_c/users/player/Documents/save.txt";
    // Encoded here and handed over as $4, because the journal has to be written on a disk that
    // only the shell can see.
    const auto journal = hollisk::ResetJournal{
        keep,
        hollisk::ResetJournal::Step::restoring,
        {"drive_c/users/player/Documents"},
        {}}.encode();
    // The lock and the logs folder are made first so that they use none of the spare inodes. The
    // loop creates empty files until one fails, and removing three leaves exactly three free. Two
    // logs leave one, but drive_c, users and player need three, so the second folder fails.
    const auto outcome = runProgram(
        "/usr/bin/unshare",
        {"-m", "/bin/sh", "-c",
         "mount -t tmpfs -o size=16m,nr_inodes=64 vantry-test \"$1\" || exit 9\n"
         "root=\"$1/root\"; mkdir -p \"$root/logs\" \"$root/prefix\" \"$(dirname \"$root/$3\")\"\n"
         "echo 'my save' > \"$root/$3\"; printf '%s' \"$4\" > \"$root/reset-journal.json\"\n"
         ": > \"$root/operation.lock\"; mkdir \"$1/fill\"; i=0\n"
         "while printf '' 2>/dev/null > \"$1/fill/$i\"; do i=$((i+1)); done\n"
         "rm \"$1/fill/0\" \"$1/fill/1\" \"$1/fill/2\"\n"
         "\"$2\" --command prepare --data-root \"$root\"; echo \"status $?\"\n"
         "cat \"$root/$3\"; ls \"$root\"",
         "sh", disk.string(), bundle.executable().string(), save, journal},
        bundle.environment());
    // The disk counts as full although bytes are free, since running out of inodes gives the same
    // error. The save is still readable in the kept folder and the journal is still there, so a
    // later setup can finish the reset.
    EXPECT_EQ(outcome.out,
              hostLine +
                  "Finishing a reset of Windows and Steam that was interrupted…\n"
                  "Putting your game and saves back…\n"
                  "ERROR: Vantry could not put drive_c/users/player/Documents back into the new "
                  "Windows environment: the disk is full. Your game and saves are kept in " +
                  (disk / "root" / keep).string() +
                  "; leave that folder where it is and free up some space, then choose Get started "
                  "(or the command \"setup\") to finish the reset.\n"
                  "status 1\n"
                  "my save\n"
                  "logs\noperation.lock\nprefix\nreset-journal.json\n" +
                  keep + "\n")
        << outcome.err << " (status " << outcome.status << ")";
}

TEST_F(GameCommands, SteamOutlivesTheCommandAndHoldsNothingOfIt) {
    packageAndSteamInPlace();
    writeText(root / "runtime-ready", "runtime-v1\n");
    auto environment = bundle.environment();
    // Keeps the fake Steam running long enough to be examined after the command has ended. This
    // extra variable is why the test calls runProgram itself instead of command().
    environment["FAKE_STEAM_SECONDS"] = "30";
    const auto outcome = runProgram(
        bundle.executable(), {"--command", "steam", "--data-root", root.string()}, environment);
    ASSERT_EQ(outcome.status, 0) << outcome.out;

    const auto calls = steamCalls(1);
    ASSERT_EQ(calls.size(), 1u);
    // A record starts with the process number, up to the first bar.
    const pid_t steam = std::stoi(calls[0].substr(0, calls[0].find('|')));
    // Signal 0 delivers nothing and only reports whether the process exists.
    EXPECT_EQ(::kill(steam, 0), 0) << "Steam still runs after the command ended";
    // A process whose session number equals its own leads that session, so the end of the
    // command's session does not take Steam with it.
    EXPECT_EQ(::getsid(steam), steam) << "in a session of its own";
    // A flock lasts as long as any copy of its descriptor is open. Had Steam inherited the lock
    // file, the root would stay busy until Steam closed.
    EXPECT_EQ(
        runProgram(childProgram(), {"try-flock", (root / "operation.lock").string(), "ex"}).status,
        0)
        << "the data root is free for the next command";
#ifdef __linux__
    // Anything else here would be a descriptor leaked by the command, such as a lock or an output
    // pipe whose reader would then wait for Steam to end.
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(steam) + "/fd")) {
        const auto target = fs::read_symlink(fd.path()).string();
        EXPECT_TRUE(target == "/dev/null" || target == (root / "logs/steam-session.log").string())
            << "descriptor " << fd.path().filename() << " -> " << target;
    }
    ::kill(steam, SIGKILL);
#else
    ::kill(steam, SIGKILL);
    // The checks above have already run at this point, and a failure in them still counts; the
    // skip stands only for the descriptor check.
    GTEST_SKIP() << "Steam's open descriptors are listed only on Linux (/proc/<pid>/fd)";
#endif
}
