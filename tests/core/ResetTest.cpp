// The reset of Windows and Steam with the fake engine: what it keeps and rebuilds, and how the
// next reset, prepare or setup finishes or undoes one that stopped at each of its steps.
#include "Core/Digest.h"
#include "Core/Failure.h"
#include "Core/LibrarySnapshot.h"
#include "Core/ResetJournal.h"
#include "Core/Runtime.h"
#include "Eventually.h"
#include "FakeEngine.h"
#include "HttpsServer.h"

#include <climits>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#ifdef __linux__
#include <linux/fs.h>
#include <sys/ioctl.h>
#endif

using namespace hollisk;
using namespace testing_support;

namespace {

const std::string hostLine = "Apple Silicon, macOS and Rosetta compatibility checks passed.\n";
const std::string preparing =
    "Preparing a fresh Windows environment; no existing Steam accounts are imported…\n";
const std::string readyLine = "The independent runtime is ready.\n";
const std::string installerLine = "Downloading the official Windows Steam installer…\n";
const std::string steamLine =
    "Steam launch requested. Initial client updates can take a few minutes.\n";
const std::string keepingLine = "Keeping your game and saves…\n";
const std::string reinstallingLine = "Reinstalling Windows and Steam…\n";
const std::string puttingBackLine = "Putting your game and saves back…\n";
const std::string undoingLine = "Undoing a reset of Windows and Steam that was interrupted…\n";
const std::string finishingLine = "Finishing a reset of Windows and Steam that was interrupted…\n";
const std::string keptLine =
    "Windows and Steam were reset, keeping the installed games and downloads (steamapps), "
    "Steam's account settings (userdata), the Steam sign-in and the Windows documents, saved "
    "games and application data.\n";

// A std::string copy, so that the paths below can be put together with +.
const std::string steamFolder(ResetJournal::steamFolder);

// The fake loader, which also notes, whenever Steam starts, whether the kept library is there.
const std::string wineNotingSteam =
    std::string(
        "case \"$1\" in --version|C:*) ;; *) [ \"$2\" = /S ] || { [ -e "
        "\"$WINEPREFIX/drive_c/Program Files (x86)/Steam/steamapps/appmanifest_1466860.acf\" ] "
        "&& echo kept || echo missing; } >> \"$(dirname \"$WINEPREFIX\")/steam-saw\" ;; esac\n") +
    fakeWine;

// What a player has in the prefix, as paths inside it and their content.
const std::map<std::string, std::string> planted = {
    {steamFolder + "/steamapps/common/Age of Empires IV/RelicCardinal.exe", "game build"},
    {steamFolder + "/steamapps/appmanifest_1466860.acf", "\"AppState\" { \"StateFlags\" \"4\" }\n"},
    {steamFolder + "/steamapps/downloading/1466860/part.bin", "half a download"},
    {steamFolder + "/userdata/4242/config/localconfig.vdf", "account settings"},
    {steamFolder + "/config/loginusers.vdf", "\"users\" { \"4242\" {} }"},
    {steamFolder + "/config/config.vdf", "\"InstallConfigStore\" {}"},
    {steamFolder + "/ssfn4242", "sentry"},
    {"drive_c/users/tester/Documents/notes.txt", "old notes"},
    {"drive_c/users/tester/Documents/My Games/Age of Empires IV/save.txt", "my save"},
    {"drive_c/users/tester/AppData/Roaming/Game/settings.ini", "volume=3"},
    {"drive_c/users/tester/Saved Games/slot1.sav", "slot"},
    {"drive_c/users/Public/Documents/shared.txt", "shared"},
};
// The items a reset sets aside for these, in its order.
const std::vector<std::string> items = {
    steamFolder + "/steamapps",
    steamFolder + "/userdata",
    steamFolder + "/config/loginusers.vdf",
    steamFolder + "/config/config.vdf",
    steamFolder + "/ssfn4242",
    "drive_c/users/Public/Documents",
    "drive_c/users/tester/Documents",
    "drive_c/users/tester/AppData",
    "drive_c/users/tester/Saved Games",
};
// Part of the Steam client that a reset rebuilds rather than keeps.
const std::string clientFile = steamFolder + "/package/steam_client.manifest";

// Each test brings a data root into some state, runs one command through attempt() and compares
// the message, the output and the disk. setUpAndPlay() makes the played environment, stoppedAt()
// turns it into an interrupted reset, and expectKept() checks that the player's files are back.
// Commands go through runtime(), which reads the current root, so a test may move the root before
// it calls anything.
class Reset : public ::testing::Test {
  public:
    HttpsServer server;
    TempDir dir;
    FakeEngine shipped{dir / "resources"};
    Host host = testHost(dir.path());
    fs::path root = dir / "root";

    void SetUp() override {
        shipped.setWine(wineNotingSteam);
        installBuiltHelpers(host);
        buildPackage(server.files());
        // The installer's digest is taken from this file in runtime(), so its text can be anything
        // as long as it is not changed between a call and the download.
        writeText(server.files() / "SteamSetup.exe", "the official installer");
        writeText(root / "license-accepted", "2026-12-13");
    }
    Runtime runtime() const {
        const Sources sources{
            server.url("Template-1.0.15.tar.xz"), digest(server.files() / "Template-1.0.15.tar.xz"),
            server.url("SteamSetup.exe"), digest(server.files() / "SteamSetup.exe")};
        return Runtime(root, shipped.resources, GameProfile::aoeIV(), host, sources);
    }
    fs::path prefix() const { return runtime().prefix(); }

    // Set up, with the player's files planted, the registry and the Steam client damaged.
    void setUpAndPlay() {
        // The order matters: the files are planted after Steam is installed, so the installation
        // sees an empty library, and the damage comes last so that the setup does not repair it.
        const auto made = attempt([&] {
            runtime().prepare();
            runtime().installSteam(false);
        });
        ASSERT_EQ(made.failure, "");
        // Reading the record also clears it, so later checks see just the Steam starts that follow
        // this setup.
        ASSERT_EQ(steamSaw(1), "missing\n"); // a fresh Steam, before any game
        for (const auto& [item, content] : planted)
            writeText(prefix() / item, content);
        writeText(prefix() / clientFile, "client");
        // Marks the old prefix. A rebuilt one has a registry with text in it, so an empty file
        // later means that the prefix was left as it was.
        writeText(prefix() / "system.reg", "");
        // The fake installer leaves an empty file here, so this text shows whether the client was
        // installed again.
        writeText(runtime().steam(), "broken");
        writeText(root / "steam-sign-in-confirmed", "");
    }
    // What the Steam processes started so far saw, once `count` of them have looked: Steam
    // runs detached, so it may look after the command is done. The record is then cleared.
    std::string steamSaw(size_t count) const {
        const auto file = root / "steam-saw";
        std::string seen;
        // Reads the file again until it has enough lines or ten seconds are over; a timeout
        // returns what was there, and the caller's comparison then fails with that text. With a
        // count of 0 the first look is enough, so it checks without waiting that nothing was
        // noted.
        eventually(
            [&] {
                seen = fs::exists(file) ? readText(file) : "";
                return size_t(std::ranges::count(seen, '\n')) >= count;
            },
            std::chrono::seconds(10));
        fs::remove(file);
        return seen;
    }
    size_t boots() const {
        const auto calls = readText(root / "wine-calls");
        size_t count = 0;
        // Counts the name in the record of Wine's calls, where each boot puts it once, as in
        // "wineboot.exe --init". The record grows through the whole test, so compare with an
        // earlier count when several resets share one root.
        for (size_t at = 0; (at = calls.find("wineboot", at)) != std::string::npos; ++at)
            ++count;
        return count;
    }
    std::vector<std::string> keepFolders() const {
        std::vector<std::string> found;
        for (const auto& name : listFolder(root))
            if (name.starts_with("reset-kept-")) found.push_back(name);
        return found;
    }
    // Every planted file is where it was, with the same bytes.
    void expectKept(const std::string& context) const {
        for (const auto& [item, content] : planted) {
            // A missing file ends this helper but not the test that called it; the text is
            // compared only when there is one.
            ASSERT_TRUE(fs::exists(prefix() / item)) << context << ": " << item;
            EXPECT_EQ(readText(prefix() / item), content) << context << ": " << item;
        }
    }
    // The state a reset leaves when it is stopped: its journal, and `aside` items set aside.
    ResetJournal stoppedAt(ResetJournal::Step step, size_t aside) const {
        // The journal is written before the first item moves, as the interrupted reset must have
        // done: a stop between the moves then still leaves a record of them. The name of the keep
        // folder is fixed, so it has to be gone again before the next call.
        const ResetJournal journal{
            "reset-kept-0B7A2D4C-1E2F-4A3B-9C8D-7E6F5A4B3C2D", step, items, {}};
        journal.write(runtime().resetJournal());
        // Items move in the journal's order, each to the same path below the keep folder that it
        // has in the prefix. With 4 of 9 the library, userdata and the two config files are aside,
        // while the sentry file and the users' folders are still in the prefix.
        for (size_t i = 0; i < aside; ++i) {
            const auto to = root / journal.keep / items[i];
            fs::create_directories(to.parent_path());
            fs::rename(prefix() / items[i], to);
        }
        // Returned so that the caller knows the keep folder's name and can compare the journal
        // later.
        return journal;
    }
};

// A folder that no one can change, as a read-only folder is to its user: on Linux it is made
// immutable too, since the tests may run as root, which read-only modes do not stop.
void setLocked(const fs::path& folder, bool locked) {
    // Locking sets the mode first and the immutable flag after it; unlocking goes the other way
    // round. An immutable folder refuses a change of its mode, so the flag has to be the last
    // thing on and the first thing off.
    if (locked) fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
#ifdef __linux__
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    int flags = 0;
    ASSERT_EQ(::ioctl(fd, FS_IOC_GETFLAGS, &flags), 0);
    // The flags are read first and just this bit is changed, so the folder keeps the others the
    // file system has given it.
    flags = locked ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    ASSERT_EQ(::ioctl(fd, FS_IOC_SETFLAGS, &flags), 0);
    ::close(fd);
#endif
    if (!locked) fs::permissions(folder, fs::perms::owner_all);
}

// Moves the first `count` items back, as a put-back stopped half-way leaves them.
void putBackFirst(const fs::path& root, const fs::path& prefix, const ResetJournal& journal,
                  size_t count) {
    // The parents must exist in the prefix, which holds when the items were moved out of it just
    // before: a rename takes the item and leaves the folder around it.
    for (size_t i = 0; i < count; ++i)
        fs::rename(root / journal.keep / items[i], prefix / items[i]);
}

} // namespace

TEST_F(Reset, KeepsTheGameSavesAndSignInAndRebuildsTheRest) {
    setUpAndPlay();
    ASSERT_EQ(boots(), 1u);
    // The planted paths are built from the journal's constant. If the profile put Steam elsewhere,
    // they would be planted beside the client and the test would prove nothing.
    ASSERT_EQ(runtime().steam().parent_path(), prefix() / ResetJournal::steamFolder);

    const auto result = attempt([&] { runtime().reset(false); });
    ASSERT_EQ(result.failure, "");
    // The host line appears twice: at the start of the reset and again when Steam is opened at its
    // end. The library goes back between the installer and that launch, so Steam cannot see an
    // empty library and start one of its own.
    EXPECT_EQ(result.out, hostLine + keepingLine + reinstallingLine + preparing + readyLine +
                              installerLine + puttingBackLine + hostLine + steamLine + keptLine);
    expectKept("after the reset");
    // Rebuilt: the registry, the Steam client; the rest of the old client is gone.
    EXPECT_EQ(boots(), 2u);
    EXPECT_EQ(readText(prefix() / "system.reg"), "WINE REGISTRY Version 2\n");
    // Empty is what the fake installer leaves; the "broken" text planted before is gone with the
    // old prefix.
    EXPECT_EQ(readText(runtime().steam()), "");
    EXPECT_FALSE(fs::exists(prefix() / clientFile));
    EXPECT_TRUE(fs::is_directory(prefix() / "drive_c/users/tester/Desktop"));
    EXPECT_EQ(readText(root / "runtime-ready"), "runtime-v1\n");
    // The installer was downloaded for the first setup and reused; Steam started once the
    // library was back.
    EXPECT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(steamSaw(1), "kept\n");
    EXPECT_FALSE(fs::exists(runtime().resetJournal()));
    EXPECT_EQ(keepFolders(), std::vector<std::string>{});
    // Ready and not setup: the journal is gone, and the game's manifest has survived the reset.
    EXPECT_EQ(LibrarySnapshot::inspect(runtime()).stage, GameStage::ready);
}

TEST_F(Reset, AnInterruptedResetIsUndoneOrFinishedFirst) {
    using Step = ResetJournal::Step;
    // The step in the journal decides what happens. In keeping, the old prefix is still whole, so
    // the items go back and the reset is undone. In rebuilding, the prefix may be partly gone, so
    // it is built again. In restoring, the new prefix is complete and just the remaining items
    // move.
    struct Case {
        const char* name;
        Step step;
        size_t aside;                                          // items set aside when it stopped
        std::function<void(Reset&, const ResetJournal&)> more; // what else it had done
        const char* action;
        std::string first; // the line after the host check's
        bool rebuilt;
    };
    const auto none = [](Reset&, const ResetJournal&) {};
    // A reset that meets a journal at keeping undoes it and then runs in full, so that case is
    // rebuilt. One that meets rebuilding or restoring finishes the old reset and does not start
    // another: the two cases at the end that move items back before the command leave the boot
    // count as it was.
    const Case cases[] = {
        {"journal written, nothing set aside yet", Step::keeping, 0, none, "prepare", undoingLine,
         false},
        {"half set aside", Step::keeping, 4, none, "prepare", undoingLine, false},
        {"half set aside, then reset again", Step::keeping, 4, none, "reset", undoingLine, true},
        {"everything set aside, the step not yet moved on", Step::keeping, 9, none, "setup",
         undoingLine, false},
        {"everything aside, the old prefix whole", Step::rebuilding, 9, none, "prepare",
         finishingLine, true},
        {"the old prefix half removed", Step::rebuilding, 9,
         [](Reset& t, const ResetJournal&) {
             // Parts of the old prefix that a removal may have reached before it stopped. What is
             // left looks like a prefix but cannot be used as one.
             fs::remove_all(t.prefix() / "drive_c/windows");
             fs::remove(t.prefix() / "system.reg");
         },
         "setup", finishingLine, true},
        {"the old prefix gone", Step::rebuilding, 9,
         [](Reset& t, const ResetJournal&) {
             // The marker goes first and then the prefix, so no marker vouches for a prefix that
             // is not there.
             fs::remove(t.root / "runtime-ready");
             fs::remove_all(t.prefix());
         },
         "reset", finishingLine, true},
        {"the library put back by hand before it went on", Step::rebuilding, 9,
         [](Reset& t, const ResetJournal& j) {
             // The journal still lists the library as set aside, yet it is in the old prefix,
             // which is about to be removed. It must be set aside again first or the game would go
             // with that prefix.
             fs::rename(t.root / j.keep / items[0], t.prefix() / items[0]);
         },
         "reset", finishingLine, true},
        {"the new prefix built, Steam not installed yet", Step::rebuilding, 9,
         [](Reset& t, const ResetJournal&) { fs::remove(t.runtime().steam()); }, "prepare",
         finishingLine, true},
        {"half put back", Step::restoring, 9,
         [](Reset& t, const ResetJournal& j) { putBackFirst(t.root, t.prefix(), j, 5); }, "prepare",
         finishingLine, false},
        {"all put back, the keep folder's empty folders left", Step::restoring, 9,
         [](Reset& t, const ResetJournal& j) { putBackFirst(t.root, t.prefix(), j, 9); }, "setup",
         finishingLine, false},
        {"all put back, the keep folder gone", Step::restoring, 9,
         [](Reset& t, const ResetJournal& j) {
             // An item that is in the prefix and not in the keep folder counts as put back, so the
             // missing folder is no error here.
             putBackFirst(t.root, t.prefix(), j, 9);
             fs::remove_all(t.root / j.keep);
         },
         "reset", finishingLine, false},
    };
    // One setup serves the whole table: each case ends with a finished reset and the player's
    // files in place, which is where the next one starts.
    setUpAndPlay();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the played environment: the client file and the damage again.
        writeText(prefix() / clientFile, "client");
        writeText(prefix() / "system.reg", "");
        const size_t bootsBefore = boots();
        const auto journal = stoppedAt(c.step, c.aside);
        c.more(*this, journal);
        // An open journal makes the window offer the setup, even in cases where the prefix, Steam
        // and the game are in place.
        EXPECT_EQ(LibrarySnapshot::inspect(runtime()).stage, GameStage::setup);

        const auto result = attempt([&] {
            // The action is a C string, and the conversion makes this compare the text and not two
            // addresses.
            if (c.action == std::string("prepare")) runtime().prepare();
            if (c.action == std::string("reset")) runtime().reset(false);
            if (c.action == std::string("setup")) {
                runtime().prepare();
                runtime().installSteam(false);
            }
        });
        ASSERT_EQ(result.failure, "") << result.out;
        // The interrupted reset is dealt with right after the host check, before the command does
        // any work of its own.
        ASSERT_TRUE(result.out.starts_with(hostLine + c.first)) << result.out;
        expectKept(c.name);
        EXPECT_FALSE(fs::exists(runtime().resetJournal()));
        EXPECT_EQ(keepFolders(), std::vector<std::string>{});
        // Three signs of the same thing, which must agree: a new boot, the old client file gone,
        // and a registry with text in it.
        EXPECT_EQ(boots() > bootsBefore, c.rebuilt);
        EXPECT_EQ(fs::exists(prefix() / clientFile), !c.rebuilt);
        EXPECT_EQ(readText(prefix() / "system.reg").empty(), !c.rebuilt);
        EXPECT_EQ(LibrarySnapshot::inspect(runtime()).stage, GameStage::ready);
        // Steam, opened by a reset or a setup, found the library back in place.
        EXPECT_EQ(steamSaw(c.action == std::string("prepare") ? 0 : 1),
                  c.action == std::string("prepare") ? "" : "kept\n");
    }
}

TEST_F(Reset, WhatCannotGoBackStaysInTheKeepFolderAndTheErrorSaysWhere) {
    setUpAndPlay();
    // The item and the obstacle are separate fields because they can differ: the Documents folder
    // cannot go back since the Public folder above it is a file, and it is Public that the user
    // has to move.
    struct Case {
        const char* name;
        std::string obstacle; // a file planted inside the prefix
        std::string inTheWay; // what the error names, inside the prefix
        std::string item;     // the first item that cannot go back
    };
    const Case cases[] = {
        // Steam started meanwhile and made a library of its own.
        {"a name in the way", steamFolder + "/steamapps/appmanifest_1.acf",
         steamFolder + "/steamapps", items[0]},
        // A file where a folder above an item has to be.
        {"a file in place of a folder", "drive_c/users/Public", "drive_c/users/Public", items[5]},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto journal = stoppedAt(ResetJournal::Step::restoring, 9);
        const auto keep = root / journal.keep;
        // With the nine items aside, what stands at this path is at most the empty folder they
        // left. It is cleared first so that the obstacle can be a file where a folder was.
        fs::remove_all(prefix() / c.obstacle);
        writeText(prefix() / c.obstacle, "someone else's");

        const auto result = attempt([&] { runtime().prepare(); });
        // The message names both paths in full and says what to do with each: leave the keep
        // folder, move the obstacle. Neither is touched by the program, as the next two checks
        // show.
        EXPECT_EQ(
            result.failure,
            "Vantry could not put " + c.item +
                " back into the new Windows environment: " + (prefix() / c.inTheWay).string() +
                " is in the way. Your game and saves are kept in " + keep.string() +
                "; leave that folder where it is and move " + (prefix() / c.inTheWay).string() +
                " elsewhere, then choose Get started (or the command \"setup\") to finish "
                "the reset.");
        EXPECT_EQ(readText(prefix() / c.obstacle), "someone else's");
        EXPECT_TRUE(fs::exists(keep / c.item));
        // The step stays at restoring, so a later run goes on with the moves and does not build
        // the prefix again.
        EXPECT_EQ(ResetJournal::read(runtime().resetJournal())->step,
                  ResetJournal::Step::restoring);
        // Steam stays closed, and the window offers to set up, until the reset is finished.
        EXPECT_EQ(LibrarySnapshot::inspect(runtime()).stage, GameStage::setup);
        // Opening Steam now would let it make a new library where the kept one has to go back.
        const auto opened = attempt([&] { runtime().openSteam({}); });
        EXPECT_EQ(opened.failure,
                  "Resetting Windows and Steam did not finish. Your game and saves are kept in " +
                      keep.string() +
                      "; choose Get started (or the command \"setup\") to finish the reset.");

        // Once the user moved it away, the reset finishes.
        fs::remove_all(prefix() / c.inTheWay);
        // The same command is enough to finish. Items that went back before the obstacle was met
        // are already in the prefix and must be accepted there.
        const auto finished = attempt([&] { runtime().prepare(); });
        ASSERT_EQ(finished.failure, "");
        expectKept(c.name);
        EXPECT_FALSE(fs::exists(runtime().resetJournal()));
        EXPECT_EQ(keepFolders(), std::vector<std::string>{});
    }
}

TEST_F(Reset, WhatCannotBeSetAsideGoesBackAndNothingIsReset) {
    // A data root so deep that a user's Documents, 41 characters further down in the keep
    // folder than in the prefix, passes the longest path the system takes (PATH_MAX: 4096 on
    // Linux, 1024 on macOS), where the Steam items, higher up, do not.
    const std::string user(200, 'u');
    const std::string deepItem = "drive_c/users/" + user + "/Documents";
    // On Linux this is 4096 - 256 = 3840. The Documents folder adds "/prefix/", "drive_c/users/",
    // 200 letters and "/Documents", 232 in all, which makes 4072 and fits. In the keep folder it
    // is 41 longer, 4113, and does not.
    const size_t length = PATH_MAX - 256;
    auto deep = dir / "deep";
    // Adds 200 characters a round, the separator included, while more than 256 are missing.
    // Between 57 and 256 are then left, so the last name has 56 to 255 characters and stays within
    // the usual limit of 255 for one name.
    while (length - deep.string().size() > 256)
        deep /= std::string(199, 'd');
    deep /= std::string(length - deep.string().size() - 1, 'e');
    ASSERT_EQ(deep.string().size(), length);
    // Set before the first use of prefix(), which is worked out from the root at each call.
    root = deep;
    writeText(prefix() / steamFolder / "steamapps/appmanifest_1466860.acf", "manifest");
    writeText(prefix() / steamFolder / "config/config.vdf", "sign-in");
    writeText(prefix() / deepItem / "save.txt", "save");
    writeText(prefix() / "system.reg", "registry");

    const auto result = attempt([&] { runtime().reset(false); });
    // The rebuilding line is missing: the failure comes while items are set aside, before anything
    // of the prefix is removed.
    EXPECT_EQ(result.out, hostLine + keepingLine);
    // Between the two checked parts stands the system's own reason, whose words differ between
    // systems.
    EXPECT_TRUE(result.failure.starts_with("Vantry could not set aside " +
                                           (prefix() / deepItem).string() + " ("))
        << result.failure;
    EXPECT_TRUE(result.failure.ends_with(
        "), so nothing was reset. Your game and saves are where they were."))
        << result.failure;
    // The library and the sign-in come before the users' folders in the order of the items, so
    // they had been set aside already and must have been moved back.
    EXPECT_EQ(readText(prefix() / steamFolder / "steamapps/appmanifest_1466860.acf"), "manifest");
    EXPECT_EQ(readText(prefix() / steamFolder / "config/config.vdf"), "sign-in");
    EXPECT_EQ(readText(prefix() / deepItem / "save.txt"), "save");
    EXPECT_EQ(readText(prefix() / "system.reg"), "registry");
    // Once the items are back the record goes too; if it stayed, the next command would start by
    // undoing a reset that left nothing to undo.
    EXPECT_FALSE(fs::exists(runtime().resetJournal()));
    EXPECT_EQ(keepFolders(), std::vector<std::string>{});
}

TEST_F(Reset, NothingKeepableGoesWithThePrefixWhateverTheJournalSays) {
    // Journals that name too few items: one restored from a backup, edited by hand, or written
    // by a release that kept less. What they leave out is set aside before the prefix goes.
    struct Case {
        const char* name;
        std::vector<std::string> named; // the journal's items, each set aside already
    };
    const Case cases[] = {
        {"one sign-in file", {items[3]}},
        {"the library and the account settings", {items[0], items[1]}},
    };
    setUpAndPlay();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeText(prefix() / clientFile, "client");
        // The step says that the old prefix may be removed, while the rest of what the player has
        // is still in it. Trusting the list would delete those files, so the prefix has to be
        // searched again before it goes.
        const ResetJournal journal{"reset-kept-0B7A2D4C-1E2F-4A3B-9C8D-7E6F5A4B3C2D",
                                   ResetJournal::Step::rebuilding,
                                   c.named,
                                   {}};
        journal.write(runtime().resetJournal());
        // The items named are really moved, so the journal is true as far as it goes and is
        // incomplete rather than wrong.
        for (const auto& item : c.named) {
            fs::create_directories((root / journal.keep / item).parent_path());
            fs::rename(prefix() / item, root / journal.keep / item);
        }
        const auto result = attempt([&] { runtime().prepare(); });
        ASSERT_EQ(result.failure, "") << result.out;
        expectKept(c.name);
        EXPECT_FALSE(fs::exists(prefix() / clientFile)); // rebuilt all the same
        // The closing line names every kind of thing that was kept, including what the journal had
        // left out, so the items found later were added to its list.
        EXPECT_TRUE(result.out.ends_with(puttingBackLine + keptLine)) << result.out;
        EXPECT_FALSE(fs::exists(runtime().resetJournal()));
        EXPECT_EQ(keepFolders(), std::vector<std::string>{});
    }
}

TEST_F(Reset, AKeepFolderMovedAwayIsMissingNotKept) {
    using Step = ResetJournal::Step;
    setUpAndPlay();
    // Both steps are tried because they fail at different costs: restoring would report success
    // without the files, and rebuilding would remove the old prefix while the sole copies are
    // somewhere else.
    for (const auto step : {Step::restoring, Step::rebuilding}) {
        SCOPED_TRACE(step == Step::restoring ? "restoring" : "rebuilding");
        writeText(prefix() / "system.reg", "");
        const auto journal = stoppedAt(step, 9);
        const auto keep = root / journal.keep;
        // The user moved it to safety after a put-back was blocked.
        fs::rename(keep, dir / "safe");
        const size_t bootsBefore = boots();

        const auto result = attempt([&] { runtime().prepare(); });
        // The first item of the journal is named, as it is the first to be found in neither place.
        // The message gives the exact path where the folder has to be put back, because the
        // journal finds it by that name.
        EXPECT_EQ(result.failure,
                  "Vantry cannot find " + items[0] +
                      ", which the reset of Windows and Steam set aside: it is neither in " +
                      keep.string() + " nor in " + prefix().string() +
                      ". Your game and saves are kept only in that folder: if you moved it, put "
                      "it back at " +
                      keep.string() +
                      ", then choose Get started (or the command \"setup\") to finish the reset.");
        // Nothing claims success, nothing is rebuilt, and the journal still knows the way back.
        EXPECT_EQ(boots(), bootsBefore);
        // The step is unchanged, so the run after the folder's return takes up the reset at the
        // same point.
        EXPECT_EQ(ResetJournal::read(runtime().resetJournal())->step, step);
        EXPECT_EQ(LibrarySnapshot::inspect(runtime()).stage, GameStage::setup);

        // Back under its old name, which is all the journal needs; nothing inside the folder was
        // changed.
        fs::rename(dir / "safe", keep);
        const auto finished = attempt([&] { runtime().prepare(); });
        ASSERT_EQ(finished.failure, "") << finished.out;
        expectKept("put back");
        EXPECT_FALSE(fs::exists(runtime().resetJournal()));
    }
}

TEST_F(Reset, AFailureWhileRebuildingSaysWhereEverythingWaits) {
    // The arrange and clear steps get the keep folder as well, since a set-aside library's own
    // list has to be edited there. The message is a function because it holds paths of the root,
    // which the fixture knows only when the test runs.
    struct Case {
        const char* name;
        std::function<void(Reset&, const fs::path& keep)> arrange;
        std::function<std::string(Reset&)> what; // the failure's first sentence
        std::function<void(Reset&, const fs::path& keep)> clear;
    };
    const Case cases[] = {
        // Something of the user's where the downloads folder belongs: a raw error of the disk.
        {"a file in place of the downloads folder",
         [](Reset& t, const fs::path&) {
             // The folder is replaced by a file, so the rebuilding cannot fetch or find its
             // installer. The user's file must not be deleted to make room, and the reset stops.
             fs::remove_all(t.root / "downloads");
             writeText(t.root / "downloads", "in the way");
         },
         [](Reset& t) {
             return "Vantry could not finish resetting Windows and Steam (" +
                    (t.root / "downloads").string() + " is in the way).";
         },
         [](Reset& t, const fs::path&) { fs::remove(t.root / "downloads"); }},
        // A journal that names no libraries, as an earlier release wrote, and nested libraries
        // found only now: refused before the journal is written again.
        {"a library around one listed before it, found only now",
         [](Reset& t, const fs::path& keep) {
             // C:\Games holds C:\Games\Lib, and both are listed. Keeping both would move the inner
             // one twice, once by itself and once with the outer one, so the reset refuses.
             writeText(t.prefix() / "drive_c/Games/Lib/steamapps/appmanifest_1.acf", "manifest");
             // Written into the keep folder, because the library with its list has been set aside
             // already and is read from there at this step.
             writeText(keep / steamFolder / "steamapps/libraryfolders.vdf",
                       R"("libraryfolders" { "1" { "path" "C:\\Games\\Lib" } )"
                       R"("2" { "path" "C:\\Games" } })");
         },
         [](Reset& t) {
             return "Vantry cannot keep " + (t.prefix() / "drive_c/Games").string() +
                    ", which Steam lists as the library C:\\Games: it holds " +
                    (t.prefix() / "drive_c/Games/Lib").string() +
                    ", which Steam lists as the library C:\\Games\\Lib.";
         },
         [](Reset&, const fs::path& keep) {
             // Now the outer folder alone is listed. It takes the inner one along, so the files of
             // both are still kept.
             writeText(keep / steamFolder / "steamapps/libraryfolders.vdf",
                       R"("libraryfolders" { "1" { "path" "C:\\Games" } })");
         }},
    };
    setUpAndPlay();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto journal = stoppedAt(ResetJournal::Step::rebuilding, 9);
        const auto keep = root / journal.keep;
        c.arrange(*this, keep);
        const auto result = attempt([&] { runtime().prepare(); });
        // The cause comes first, then the same closing words for either cause: where the files
        // are, that the folder must stay, and how to go on.
        EXPECT_EQ(result.failure, c.what(*this) + " Your game and saves are kept in " +
                                      keep.string() +
                                      "; leave that folder where it is, then choose Get started "
                                      "(or the command \"setup\") to finish the reset.");
        // The whole journal is compared and not just its step: linked folders found in this run
        // must not have been added to a record that was then refused.
        EXPECT_EQ(ResetJournal::read(runtime().resetJournal()), journal);

        c.clear(*this, keep);
        const auto finished = attempt([&] {
            runtime().prepare();
            runtime().installSteam(false);
        });
        ASSERT_EQ(finished.failure, "") << finished.out;
        expectKept("after the cause was cleared");
        EXPECT_FALSE(fs::exists(runtime().resetJournal()));
        EXPECT_EQ(keepFolders(), std::vector<std::string>{});
        EXPECT_EQ(steamSaw(1), "kept\n");
    }
    // This file was not among the planted ones. It lay in the old prefix, outside the items, and
    // outlived the rebuilding because its library was found and set aside.
    EXPECT_EQ(readText(prefix() / "drive_c/Games/Lib/steamapps/appmanifest_1.acf"), "manifest");
}

TEST_F(Reset, OtherLibrariesAndLinkedFoldersOnCAreKept) {
    struct Case {
        const char* name;
        std::function<void(Reset&)> arrange;
        // Links are compared by their own text and files by their content, since a link that had
        // been turned into a copy of its target would pass a check of the content alone.
        std::map<std::string, std::string> links; // links in the prefix and where they lead
        std::map<std::string, std::string> files; // more files in the prefix, and their content
        std::string linked; // what the last line names after the Windows saves
    };
    const auto steamapps = steamFolder + "/steamapps";
    const Case cases[] = {
        // A second library on C:, and the games folder of the first moved elsewhere on C:
        // behind a link, as a user short of space might do.
        {"another library, and the games behind a link",
         [&](Reset& t) {
             // Files that Steam keeps in a second library. They are reached through the library's
             // entry in the list below and not through the nine usual items.
             writeText(t.prefix() / "drive_c/SteamLibrary/steamapps/common/Other/other.exe",
                       "other game");
             writeText(t.prefix() / "drive_c/SteamLibrary/libraryfolder.vdf",
                       "\"libraryfolder\" {}");
             // Entry 0 is Steam's own folder, whose games are kept as an item already, and entry 2
             // lies on Z: outside the prefix, which a reset does not remove. Entry 1 alone has to
             // be added.
             writeText(t.prefix() / steamapps / "libraryfolders.vdf",
                       "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"C:\\\\Program Files "
                       "(x86)\\\\Steam\"\n\t}\n\t\"1\"\n\t{\n\t\t\"path\"\t\t\"C:\\\\SteamLibrary\""
                       "\n\t\t\"apps\" { \"1\" \"2\" }\n\t}\n\t\"2\" { \"path\" "
                       "\"Z:\\\\home\\\\elsewhere\" }\n}\n");
             fs::create_directories(t.prefix() / "drive_c/Games");
             fs::rename(t.prefix() / steamapps / "common", t.prefix() / "drive_c/Games/common");
             // The link is read from the steamapps folder: three steps up pass Steam and Program
             // Files (x86) and end in drive_c. It works again after the reset only if both it and
             // the games return to their old places.
             fs::create_symlink("../../../Games/common", t.prefix() / steamapps / "common");
         },
         {{steamapps + "/common", "../../../Games/common"}},
         {{"drive_c/SteamLibrary/steamapps/common/Other/other.exe", "other game"},
          {"drive_c/SteamLibrary/libraryfolder.vdf", "\"libraryfolder\" {}"}},
         " and the Steam libraries and linked folders C:\\SteamLibrary, C:\\Games\\common"},
        // The Windows user's own folder elsewhere on C: behind a link, and a library in it;
        // Wine makes a real folder in the new prefix, which the link replaces.
        {"a Windows user's folder behind a link, with a library in it",
         [&](Reset& t) {
             const auto users = t.prefix() / "drive_c/users";
             fs::rename(users / "tester", t.prefix() / "drive_c/Tester");
             // Seen from the users folder, one step up is drive_c. The link is what gets kept for
             // this user, and the folder it leads to is kept beside it as a linked folder.
             fs::create_symlink("../Tester", users / "tester");
             writeText(t.prefix() / "drive_c/Tester/Desktop/left.txt", "on the desktop");
             writeText(t.prefix() / "drive_c/Tester/Lib/steamapps/appmanifest_2.acf", "manifest");
             // The path goes through the link and really means drive_c/Tester/Lib. That lies
             // inside the folder kept for the link, so the closing line names C:\Tester once and
             // not the library as well.
             writeText(t.prefix() / steamapps / "libraryfolders.vdf",
                       R"("libraryfolders" { "1" { "path" "C:\\users\\tester\\Lib" } })");
         },
         {{"drive_c/users/tester", "../Tester"}},
         {{"drive_c/Tester/Desktop/left.txt", "on the desktop"},
          {"drive_c/Tester/Lib/steamapps/appmanifest_2.acf", "manifest"}},
         " and the Steam libraries and linked folders C:\\Tester"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases rearrange the prefix with links, so each starts from an empty root. The
        // licence marker that SetUp wrote went with it and is written again.
        fs::remove_all(root);
        writeText(root / "license-accepted", "2026-12-13");
        setUpAndPlay();
        c.arrange(*this);

        const auto result = attempt([&] { runtime().reset(false); });
        ASSERT_EQ(result.failure, "") << result.out;
        expectKept("through the link");
        for (const auto& [link, target] : c.links) {
            ASSERT_TRUE(fs::is_symlink(prefix() / link)) << link;
            // The link's text must be the same relative path as before. An absolute one would
            // break as soon as the data root were moved.
            EXPECT_EQ(fs::read_symlink(prefix() / link), target);
        }
        for (const auto& [file, content] : c.files)
            EXPECT_EQ(readText(prefix() / file), content) << file;
        // The usual line is cut before its last "and", because the Windows documents are no longer
        // the last thing in the sentence; the linked folders are, and take the "and" with them.
        EXPECT_TRUE(result.out.ends_with(keptLine.substr(0, keptLine.find(" and the Windows")) +
                                         ", the Windows documents, saved games and application "
                                         "data" +
                                         c.linked + ".\n"))
            << result.out;
        EXPECT_EQ(steamSaw(1), "kept\n");
        EXPECT_EQ(keepFolders(), std::vector<std::string>{});
    }
}

TEST_F(Reset, AFolderThatCannotBeRemovedBlocksNothing) {
    setUpAndPlay();
    // A read-only folder, or files another user left, in the old prefix.
    const auto locked = prefix() / "drive_c/locked";
    writeText(locked / "file", "stays");
    // A folder that refuses changes keeps its file, and so the prefix around it cannot be deleted
    // whole.
    setLocked(locked, true);
    // The reset must not depend on that deletion: the old prefix is moved out of the way under
    // another name, which leaves its place free for the new one.
    const auto result = attempt([&] { runtime().reset(false); });
    ASSERT_EQ(result.failure, "") << result.out;
    expectKept("beside a read-only folder");
    EXPECT_EQ(readText(root / "runtime-ready"), "runtime-v1\n");
    std::vector<std::string> aside;
    for (const auto& name : listFolder(root))
        if (name.starts_with("prefix-removed-")) aside.push_back(name);
    // One folder, even though the reset may try the removal more than once.
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(readText(root / aside[0] / "drive_c/locked/file"), "stays");

    // Once it can be removed, the next command sweeps it; until then, setup goes on as usual.
    const auto again = attempt([&] {
        // Run while the folder is still locked: the leftover cannot be removed this time either,
        // and that must not make the command fail.
        runtime().prepare();
        runtime().installSteam(false);
    });
    EXPECT_EQ(again.failure, "");
    // The folder is unlocked at its new path, since it moved along with the old prefix.
    setLocked(root / aside[0] / "drive_c/locked", false);
    ASSERT_EQ(attempt([&] { runtime().prepare(); }).failure, "");
    EXPECT_FALSE(fs::exists(root / aside[0]));
}

TEST_F(Reset, RefusedBeforeAnythingMoves) {
    struct Case {
        const char* name;
        std::function<void(Reset&)> arrange;
        std::string failure;
    };
    // A place outside the data root, so that a test can show that a reset neither moves nor
    // deletes what a link leads to there.
    const auto outside = dir / "elsewhere/Steam";
    const Case cases[] = {
        {"no prefix", [](Reset&) {},
         "There is no Windows environment to reset yet. Set up Steam first."},
        {"Steam's folder a link to another place",
         [&](Reset& t) {
             // The library itself is in the other place and the prefix holds just a link on the
             // way to it. Moving steamapps through that link would take files out of a folder the
             // reset does not own.
             writeText(outside / "steamapps/appmanifest_1466860.acf", "manifest");
             fs::create_directories(t.prefix() / "drive_c/Program Files (x86)");
             fs::create_symlink(outside, t.prefix() / steamFolder);
         },
         "Vantry cannot keep " + (root / "prefix" / steamFolder / "steamapps").string() + ": " +
             (root / "prefix" / steamFolder).string() +
             " is a link to another place, which a reset does not follow. Nothing was reset. "
             "Your game and saves are where they were."},
        // Removing the prefix would remove what the link leads to.
        {"the Windows users' folder a link inside the prefix",
         [](Reset& t) {
             // The link stays inside the prefix here, but the users' files would still go with the
             // prefix: the path the reset looks at runs through a link, and that is reason enough
             // to refuse.
             writeText(t.prefix() / "drive_c/Users/tester/Documents/save.txt", "save");
             fs::create_symlink("Users", t.prefix() / "drive_c/users");
         },
         "Vantry cannot keep " + (root / "prefix/drive_c/users/tester/Documents").string() + ": " +
             (root / "prefix/drive_c/users").string() +
             " is a link to another place, which a reset does not follow. Nothing was reset. "
             "Your game and saves are where they were."},
        {"a sentry file whose name cannot be recorded",
         [](Reset& t) { writeText(t.prefix() / steamFolder / "ssfn\n1", "sentry"); },
         "Vantry cannot keep " + (root / "prefix" / steamFolder / "ssfn\n1").string() +
             ": its name holds characters it cannot record. Rename it, then try again. Nothing "
             "was reset. Your game and saves are where they were."},
        {"a library around a Windows user's folder",
         [](Reset& t) {
             // A library that is the user's own folder would hold the Documents inside it, which
             // are kept by themselves as an item.
             writeText(t.prefix() / "drive_c/users/tester/Documents/save.txt", "save");
             writeText(t.prefix() / steamFolder / "steamapps/libraryfolders.vdf",
                       R"("libraryfolders" { "1" { "path" "C:\\users\\tester" } })");
         },
         "Vantry cannot keep " + (root / "prefix/drive_c/users/tester").string() +
             ", which Steam lists as the library C:\\users\\tester: a reset keeps a folder of "
             "Windows only when it lies on C: outside Steam's folder and outside the Windows "
             "users' own folders. Nothing was reset. Your game and saves are where they were."},
        {"a library on another drive inside the prefix",
         [](Reset& t) {
             writeText(t.prefix() / "games/Lib/steamapps/appmanifest_1.acf", "manifest");
             fs::create_directories(t.prefix() / "dosdevices");
             // The drive letter is a link in dosdevices, as Wine makes them, so D:\Lib means
             // games/Lib in the prefix. That folder would be removed with the prefix, yet it is
             // not on C:, so it can be neither kept nor ignored.
             fs::create_symlink("../games", t.prefix() / "dosdevices/d:");
             writeText(t.prefix() / steamFolder / "steamapps/libraryfolders.vdf",
                       R"("libraryfolders" { "1" { "path" "D:\\Lib" } })");
         },
         "Vantry cannot keep " + (root / "prefix/games/Lib").string() +
             ", which Steam lists as the library D:\\Lib: a reset keeps a folder of Windows only "
             "when it lies on C: outside Steam's folder and outside the Windows users' own "
             "folders. Nothing was reset. Your game and saves are where they were."},
        {"a link in the library to the folder around Steam's",
         [](Reset& t) {
             fs::create_directories(t.prefix() / steamFolder / "steamapps");
             // Two steps up from steamapps is Program Files (x86), the folder that holds Steam
             // itself. Keeping what this link leads to would keep the whole old client.
             fs::create_symlink("../..", t.prefix() / steamFolder / "steamapps/common");
         },
         "Vantry cannot keep " + (root / "prefix/drive_c/Program Files (x86)").string() +
             ", which " + (root / "prefix" / steamFolder / "steamapps/common").string() +
             " links to: a reset keeps a folder of Windows only when it lies on C: outside "
             "Steam's folder and outside the Windows users' own folders. Nothing was reset. Your "
             "game and saves are where they were."},
        // A library around what a reset keeps on its own would be kept twice, one inside the
        // other, which no journal can record.
        {"a library that holds Steam's sign-in files",
         [](Reset& t) {
             writeText(t.prefix() / steamFolder / "config/loginusers.vdf", "\"users\" {}");
             writeText(
                 t.prefix() / steamFolder / "steamapps/libraryfolders.vdf",
                 R"("libraryfolders" { "1" { "path" "C:\\Program Files (x86)\\Steam\\config" } })");
         },
         "Vantry cannot keep " + (root / "prefix" / steamFolder / "config").string() +
             ", which Steam lists as the library C:\\Program Files (x86)\\Steam\\config: it "
             "holds " +
             (root / "prefix" / steamFolder / "config/loginusers.vdf").string() +
             ", which a reset keeps on its own. Nothing was reset. Your game and saves are where "
             "they were."},
        {"a library around one listed before it",
         [](Reset& t) {
             // The inner library comes first in the list and the outer one second, so the check
             // has to compare a new folder with those accepted before it, in both directions.
             writeText(t.prefix() / "drive_c/Games/Lib/steamapps/appmanifest_1.acf", "manifest");
             writeText(t.prefix() / steamFolder / "steamapps/libraryfolders.vdf",
                       R"("libraryfolders" { "1" { "path" "C:\\Games\\Lib" } )"
                       R"("2" { "path" "C:\\Games" } })");
         },
         "Vantry cannot keep " + (root / "prefix/drive_c/Games").string() +
             ", which Steam lists as the library C:\\Games: it holds " +
             (root / "prefix/drive_c/Games/Lib").string() +
             ", which Steam lists as the library C:\\Games\\Lib. Nothing was reset. Your game and "
             "saves are where they were."},
        {"a list of libraries that cannot be read",
         [](Reset& t) {
             // The brace is not closed. A list that cannot be read may name libraries that would
             // be lost, so it is treated as a reason to stop and not as an empty list.
             writeText(t.prefix() / steamFolder / "steamapps/libraryfolders.vdf",
                       "\"libraryfolders\" {");
         },
         "Vantry cannot read the list of Steam libraries in " +
             (root / "prefix" / steamFolder / "steamapps/libraryfolders.vdf").string() +
             " (The list of Steam libraries is malformed.), so it cannot tell which games to "
             "keep. Nothing was reset. Your game and saves are where they were."},
        {"a journal that is not one of ours",
         [](Reset& t) {
             // The keep folder's name climbs out of the data root. Such a record must not lead to
             // any move, so the command stops before it acts on the step or the items.
             fs::create_directories(t.prefix());
             writeText(t.runtime().resetJournal(),
                       R"({"keep":"../../home","step":"restoring","items":[]})");
         },
         "Vantry cannot read " + (root / "reset-journal.json").string() +
             ", its record of a reset of Windows and Steam that did not finish (The record of a "
             "reset of Windows and Steam is malformed.), so it changes nothing. Your game and "
             "saves may be in a folder named \"reset-kept-…\" beside it."},
    };
    // The data root as it stands, but for the logs of the host check.
    const auto contents = [&] {
        // The host check runs before a refusal and writes its logs, so that name is left out of
        // the comparison. A journal or a keep folder left behind would show up here, as both lie
        // directly in the root.
        auto names = listFolder(root);
        std::erase(names, "logs");
        return names;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root);
        fs::remove_all(dir / "elsewhere");
        c.arrange(*this);
        // Taken after the case is arranged, so that what the case planted counts as part of the
        // state to be preserved.
        const auto before = contents();
        const bool library = fs::exists(prefix() / steamFolder / "steamapps");
        const auto result = attempt([&] { runtime().reset(false); });
        EXPECT_EQ(result.failure, c.failure);
        EXPECT_EQ(contents(), before);
        EXPECT_EQ(fs::exists(prefix() / steamFolder / "steamapps"), library);
        // Just the case with the link makes this folder; it was removed at the start of the round,
        // so one left by an earlier case cannot be mistaken for it.
        if (fs::exists(outside)) {
            EXPECT_EQ(listFolder(outside), std::vector<std::string>{"steamapps"});
        }
    }
    // The journal that is not ours stops the preparation and Steam alike.
    EXPECT_EQ(attempt([&] { runtime().prepare(); }).failure, cases[std::size(cases) - 1].failure);
}

TEST(ResetJournal, OnlyWhatAResetWritesIsRead) {
    const std::string keep = "reset-kept-0B7A2D4C-1E2F-4A3B-9C8D-7E6F5A4B3C2D";
    // Builds the JSON by hand and not through encode(), since most cases hold texts that a journal
    // would refuse to write. The list is pasted in as it is, quotes included.
    const auto journal = [&](const std::string& keepName, const std::string& step,
                             const std::string& itemList) {
        return R"({"keep":")" + keepName + R"(","step":")" + step + R"(","items":[)" + itemList +
               "]}";
    };
    // Opens the quote and leaves it open: each use adds the rest of the path and the closing
    // quote, as in steam + "/userdata\"".
    const std::string steam = "\"" + steamFolder;
    // Puts the library in as the one item, so the linked folders are judged against it: one inside
    // steamapps is refused, and one next to it is accepted.
    const auto withLinked = [&](const std::string& linked) {
        return R"({"keep":")" + keep + R"(","step":"restoring","items":[)" + steam +
               R"(/steamapps"],"linked":)" + linked + "}";
    };
    struct Case {
        const char* name;
        std::string text;
        bool read;
    };
    // The refused texts fall into groups: a wrong shape of the JSON, a keep folder that is not a
    // plain name of the exact form, items outside the known kinds, and pairs that would hold one
    // another. The last matter because two such moves would interfere: once the outer folder is
    // moved, the inner one is no longer at its path.
    const Case cases[] = {
        {"every kind of item",
         journal(
             keep, "rebuilding",
             steam + "/steamapps\"," + steam + "/userdata\"," + steam +
                 "/config/loginusers.vdf\"," + steam + "/config/config.vdf\"," + steam +
                 "/ssfn123\"," +
                 R"("drive_c/users/Zoë/Documents","drive_c/users/a/AppData","drive_c/users/a/Saved Games")"),
         true},
        {"no items", journal(keep, "keeping", ""), true},
        {"restoring", journal(keep, "restoring", ""), true},
        {"not JSON", "{", false},
        {"an array", "[]", false},
        {"another step", journal(keep, "removing", ""), false},
        {"a fourth key", R"({"keep":")" + keep + R"(","step":"keeping","items":[],"more":1})",
         false},
        {"a keep folder outside", journal("../" + keep, "keeping", ""), false},
        {"a keep folder of another name",
         journal("kept-0B7A2D4C-1E2F-4A3B-9C8D-7E6F5A4B3C2D", "keeping", ""), false},
        {"a lower-case keep folder",
         journal("reset-kept-0b7a2d4c-1e2f-4a3b-9c8d-7e6f5a4b3c2d", "keeping", ""), false},
        {"a keep folder with more", journal(keep + "/x", "keeping", ""), false},
        {"an item outside", journal(keep, "keeping", R"("../../etc")"), false},
        {"an absolute item", journal(keep, "keeping", R"("/etc/passwd")"), false},
        {"the whole Steam folder", journal(keep, "keeping", steam + "\""), false},
        {"another folder of Steam", journal(keep, "keeping", steam + "/config\""), false},
        {"a name that only begins like Steam's", journal(keep, "keeping", steam + "apps\""), false},
        {"a sentry file with a folder", journal(keep, "keeping", steam + "/ssfn/../../x\""), false},
        {"a user of ..", journal(keep, "keeping", R"("drive_c/users/../Documents")"), false},
        {"a user of .. and more", journal(keep, "keeping", R"("drive_c/users/../../../Documents")"),
         false},
        {"a deeper user folder", journal(keep, "keeping", R"("drive_c/users/a/b/Documents")"),
         false},
        {"another user folder", journal(keep, "keeping", R"("drive_c/users/a/Desktop")"), false},
        {"a control character", journal(keep, "keeping", R"("drive_c/users/a\u0001/Documents")"),
         false},
        {"an item twice", journal(keep, "keeping", steam + "/userdata\"," + steam + "/userdata\""),
         false},
        {"an item not a text", journal(keep, "keeping", "1"), false},
        // Libraries and linked folders elsewhere on C:, beside the items, never around them.
        {"linked folders", withLinked(R"(["drive_c/SteamLibrary","drive_c/Games/common"])"), true},
        {"a linked folder inside Steam's, beside the items",
         withLinked("[" + steam + "/library2\"]"), true},
        {"a linked folder around Steam's", withLinked(R"x(["drive_c/Program Files (x86)"])x"),
         false},
        {"a linked folder that is a user's", withLinked(R"(["drive_c/users/a"])"), false},
        {"a linked folder off C:", withLinked(R"(["dosdevices/d:"])"), false},
        {"a linked folder of ..", withLinked(R"(["drive_c/../x"])"), false},
        {"a linked folder inside an item", withLinked("[" + steam + "/steamapps/common\"]"), false},
        {"a linked folder twice", withLinked(R"(["drive_c/a","drive_c/a"])"), false},
        {"a linked folder inside another", withLinked(R"(["drive_c/a","drive_c/a/b"])"), false},
        {"a linked folder around an item",
         R"({"keep":")" + keep + R"(","step":"keeping","items":[)" + steam +
             R"(/config/loginusers.vdf"],"linked":[)" + steam + R"(/config"]})",
         false},
        // A Windows user's folder that is a link, kept as the link.
        {"a Windows user's folder", journal(keep, "keeping", R"("drive_c/users/a")"), true},
        {"a user's folder and its saves",
         journal(keep, "keeping", R"("drive_c/users/a","drive_c/users/a/Saved Games")"), false},
        {"the users' folder", journal(keep, "keeping", R"("drive_c/users")"), false},
        {"linked folders not a list", withLinked("{}"), false},
    };
    for (const auto& c : cases) {
        bool read = true;
        try {
            // Comparing the two encodings shows that nothing is lost or changed on the way through
            // the file, which a reset relies on when it resumes.
            const auto decoded = ResetJournal::decode(c.text);
            // What is read is written back the same.
            EXPECT_EQ(ResetJournal::decode(decoded.encode()).encode(), decoded.encode()) << c.name;
        } catch (const Failure& failure) {
            // A Failure with one fixed description for all refusals; an exception of another type
            // is not caught here and fails the test.
            read = false;
            EXPECT_EQ(failure.description(),
                      "The record of a reset of Windows and Steam is malformed.");
        }
        EXPECT_EQ(read, c.read) << c.name;
    }
    // Names of users and sentry files come from the disk: ill-formed UTF-8 is never recorded.
    EXPECT_FALSE(ResetJournal::keepable("drive_c/users/\xff/Documents"));
    // The name differs from the refused one in its user part alone, so it is the ill-formed byte
    // and not the shape of the path that was refused above.
    EXPECT_TRUE(ResetJournal::keepable("drive_c/users/vantry-test/Documents"));
}

TEST(ResetJournal, WhatCouldNotBeReadBackIsNeverWritten) {
    TempDir dir;
    const auto file = dir / "reset-journal.json";
    const std::string keep = "reset-kept-0B7A2D4C-1E2F-4A3B-9C8D-7E6F5A4B3C2D";
    // What gathering once made of a library around the sign-in files, and of nested libraries.
    const ResetJournal unreadable[] = {
        {keep,
         ResetJournal::Step::keeping,
         {steamFolder + "/config/loginusers.vdf"},
         {steamFolder + "/config"}},
        {keep, ResetJournal::Step::keeping, {}, {"drive_c/Games/Lib", "drive_c/Games"}},
    };
    for (const auto& journal : unreadable) {
        // The old text must survive the refusal: the check has to come before the file is opened
        // for writing, or an interrupted reset would lose the last record that still leads to its
        // files.
        writeText(file, "the journal before");
        EXPECT_EQ(attempt([&] { journal.write(file); }).failure,
                  "Vantry cannot make a record of the reset of Windows and Steam that it can "
                  "read back.");
        EXPECT_EQ(readText(file), "the journal before");
    }
    const ResetJournal readable{keep, ResetJournal::Step::rebuilding, items, {"drive_c/Games"}};
    // The same file is then overwritten by a journal with all nine items and a linked folder, and
    // reading it gives back an equal one.
    readable.write(file);
    EXPECT_EQ(ResetJournal::read(file), readable);
}

TEST(ResetJournal, TheLastLineNamesWhatWasKept) {
    struct Case {
        std::vector<std::string> items;
        std::string line;
    };
    // A kind is named once however many items belong to it, and one is enough: a single sentry
    // file stands for the sign-in, and a single Documents folder for the whole phrase about
    // documents, saves and data. Paths that fit no known kind are written as Windows would, so
    // "drive_c/SteamLibrary" becomes C:\SteamLibrary.
    const Case cases[] = {
        {{}, "Windows and Steam were reset; there was no game, save or sign-in to keep."},
        {{steamFolder + "/steamapps"},
         "Windows and Steam were reset, keeping the installed games and downloads (steamapps)."},
        {{steamFolder + "/ssfn1", "drive_c/users/a/Documents"},
         "Windows and Steam were reset, keeping the Steam sign-in and the Windows documents, saved "
         "games and application data."},
        {items, keptLine.substr(0, keptLine.size() - 1)},
        {{steamFolder + "/steamapps", "drive_c/SteamLibrary", steamFolder + "/library2"},
         "Windows and Steam were reset, keeping the installed games and downloads (steamapps) and "
         "the Steam libraries and linked folders C:\\SteamLibrary, C:\\Program Files "
         "(x86)\\Steam\\library2."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResetJournal::keptLine(c.items), c.line);
}
