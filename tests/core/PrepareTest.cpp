/*
 * Runs whole preparations of a data root against a fake engine and a local HTTPS server, and
 * checks the printed lines, the files left behind and the requests made. The fixture keeps the
 * inputs in fields, and prepare() builds a new Runtime from them each time, so a test steers a run
 * by changing a field, the fake loader, an environment variable or the server's gate beforehand.
 * The package download runs beside the engine's installation and the Windows boot; the gate and
 * the delays decide which of the two ends first. A run that fails must leave neither the ready
 * marker nor a staging folder.
 */
#include "Base/AtExit.h"
#include "Core/Digest.h"
#include "Core/Failure.h"
#include "Core/Runtime.h"
#include "FakeEngine.h"
#include "HttpsServer.h"

#include <atomic>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>
#ifdef __linux__
#include <sys/mount.h>
#endif

using namespace hollisk;
using namespace testing_support;

namespace {

// The tests join these lines in the order they are printed and mostly compare the whole output, so
// a missing line tells which step was skipped or not reached.
const std::string hostLine = "Apple Silicon, macOS and Rosetta compatibility checks passed.\n";
const std::string downloading =
    "Downloading the validated graphics and dependency package (about 87 MB)…\n";
const std::string engineLines =
    "Updating game components. Steam, games and saves will stay in place…\n"
    "Game components updated. The previous engine has been retained for recovery.\n";
const std::string preparing =
    "Preparing a fresh Windows environment; no existing Steam accounts are imported…\n";
const std::string readyLine = "The independent runtime is ready.\n";
// Wine's own steps as the fake loader records them: by their system32 paths.
const std::string wineboot = "C:\\windows\\system32\\wineboot.exe --init\n";
const std::string winecfg = "C:\\windows\\system32\\winecfg.exe -v win10\n";

// The order of the fields matters: the shipped engine and the host are made from the temporary
// folder, which must exist before them. The root is a plain field, so a loop over cases can point
// it at a new folder for each case.
class Prepare : public ::testing::Test {
  public:
    HttpsServer server;
    TempDir dir;
    FakeEngine shipped{dir / "resources"};
    Host host = testHost(dir.path());
    fs::path root = dir / "root";
    // The package's address on the server (a special path of https_server.py before its name).
    std::string packagePath = "Template-1.0.15.tar.xz";
    // Changes the server's gate while a preparation runs.
    std::thread gatekeeper;

    void SetUp() override {
        shipped.setWine(fakeWine);
        installBuiltHelpers(host);
        buildPackage(server.files());
    }
    Runtime runtime() const {
        // The digest is taken from the file on the server at the time of the call. A test that
        // replaces the package therefore still passes the digest check, and the failure comes from
        // the unpacking it wants to see. It is read under the plain name even when packagePath
        // asks for the held address.
        const Sources sources{server.url(packagePath),
                              digest(server.files() / "Template-1.0.15.tar.xz"),
                              server.url("SteamSetup.exe"), std::string(64, '0')};
        return Runtime(root, shipped.resources, GameProfile::aoeIV(), host, sources);
    }
    Attempt prepare() const {
        return attempt([&] { runtime().prepare(); });
    }
    // The fake loader makes this record when it is first called, so a missing file means that no
    // Wine step ran.
    std::string wineCalls() const {
        return fs::exists(root / "wine-calls") ? readText(root / "wine-calls") : "";
    }
    std::vector<std::string> stagingFolders() const { return entriesStarting("deps-staging-"); }
    std::vector<std::string> entriesStarting(const std::string& start) const {
        std::vector<std::string> names;
        for (const auto& name : listFolder(root))
            if (name.starts_with(start)) names.push_back(name);
        return names;
    }
};

} // namespace

TEST_F(Prepare, FreshDataRootThenAgain) {
    auto result = prepare();
    ASSERT_EQ(result.failure, "");
    EXPECT_EQ(result.out, hostLine + downloading + engineLines + preparing + readyLine);
    const auto prefix = runtime().prefix();
    EXPECT_EQ(wineCalls(), wineboot + winecfg);
    EXPECT_EQ(readText(prefix / "windows-version"), "win10\n");
    for (const char* name : {"dxgi", "d3d11", "d3d12", "atidxx64"})
        EXPECT_EQ(readText(prefix / "drive_c/windows/system32" / (std::string(name) + ".dll")),
                  std::string("package ") + name);
    const auto users = prefix / "drive_c/users/tester";
    // is_directory follows links, so a Desktop still linked to a folder of the host would pass the
    // next check; this one shows that the link itself was replaced.
    EXPECT_FALSE(fs::is_symlink(users / "Desktop"));
    EXPECT_TRUE(fs::is_directory(users / "Desktop"));
    EXPECT_TRUE(fs::is_empty(users / "Desktop"));
    EXPECT_EQ(readText(users / "Documents/notes.txt"), "keep\n") << "real folders are untouched";
    EXPECT_EQ(readText(root / "runtime-ready"), "runtime-v1\n");
    // Ten characters and a line end. The size is checked beside the text so that no extra byte
    // goes unseen.
    EXPECT_EQ(fs::file_size(root / "runtime-ready"), 11u);
    EXPECT_TRUE(fs::exists(root / "deps/Frameworks/GStreamer.framework/Versions/1.0/lib"));
    EXPECT_EQ(stagingFolders(), std::vector<std::string>{});
    // The one request is for the package; the engine comes from the shipped resources.
    EXPECT_EQ(server.requests().size(), 1u);

    // Again: no network, no wineboot; winecfg, detaching, DLLs and the marker repeated.
    writeText(prefix / "drive_c/windows/system32/dxgi.dll", "someone else's dxgi");
    result = prepare();
    EXPECT_EQ(result.failure, "");
    EXPECT_EQ(result.out, hostLine + preparing + readyLine);
    // The second run adds a winecfg call but no wineboot, since the prefix exists already.
    EXPECT_EQ(wineCalls(), wineboot + winecfg + winecfg);
    EXPECT_EQ(readText(prefix / "drive_c/windows/system32/dxgi.dll"), "package dxgi");
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(Prepare, RemovedFrameworksAreUnpackedAgainFromTheKeptArchive) {
    ASSERT_EQ(prepare().failure, "");
    fs::remove_all(root / "deps/Frameworks");
    const auto result = prepare();
    EXPECT_EQ(result.failure, "");
    // The downloading line is printed whenever the frameworks have to be brought in, even when the
    // archive is at hand and nothing is requested. The engine's lines are absent because the
    // engine is still installed.
    EXPECT_EQ(result.out, hostLine + downloading + preparing + readyLine);
    EXPECT_EQ(server.requests().size(), 1u) << "the archive in downloads was reused";
    EXPECT_TRUE(fs::exists(runtime().renderer() / "wine/x86_64-unix/d3d12.so"));
}

TEST_F(Prepare, RegistryWrittenAfterWinebootReturns) {
    // Makes the fake write its registry late, so the preparation has to wait for the files and
    // cannot rely on wineboot's return. The variable lasts as long as this object.
    const ScopedEnvironment slowServer({{"FAKE_BOOT_DELAY", "1"}});
    const auto result = prepare();
    EXPECT_EQ(result.failure, "");
    EXPECT_TRUE(fs::exists(root / "runtime-ready"));
}

TEST_F(Prepare, FailuresLeaveNoMarker) {
    struct Case {
        const char* name;
        // Given the fixture as an argument, since it changes the server, the loader or the address
        // after the common setup of the loop has run.
        std::function<void(Prepare&)> arrange;
        std::string failureStart;
        std::string out;
    };
    const Case cases[] = {
        {"package without the D3D12 library",
         [](Prepare& t) { buildPackage(t.server.files(), false); },
         "Unexpected graphics package layout.", hostLine + downloading + engineLines + preparing},
        {"package that tar cannot read",
         [](Prepare& t) { writeText(t.server.files() / "Template-1.0.15.tar.xz", "not xz"); },
         "tar failed (2). ", hostLine + downloading + engineLines + preparing},
        // The package held back: a failure before it is in is no preparation's.
        {"winecfg that fails",
         [](Prepare& t) {
             ::setenv("FAKE_WINECFG_FAIL", "1", 1);
             // An empty gate holds back addresses under "held/". The package then cannot arrive
             // before winecfg fails, which fixes the expected output: it ends before the preparing
             // line.
             t.server.setGate("");
             t.packagePath = "held/Template-1.0.15.tar.xz";
         },
         "wine failed (4). winecfg broke\n\nLogs: ", hostLine + downloading + engineLines},
        {"wineboot that fails",
         [](Prepare& t) {
             // The loader fails for wineboot alone; other calls print a version, so the run gets
             // as far as the boot before it stops with status 7.
             t.shipped.setWine("case \"$1\" in *wineboot.exe) echo 'no boot'; exit 7 ;; esac\n"
                               "echo wine-9");
             t.server.setGate("");
             t.packagePath = "held/Template-1.0.15.tar.xz";
         },
         "wine failed (7). no boot\n", hostLine + downloading + engineLines},
    };
    for (const auto& c : cases) {
        TempDir caseRoot;
        // The folder goes at the end of each round, so the root must be set anew here. The
        // address, the loader and the package are renewed too, because an earlier case may have
        // replaced them.
        root = caseRoot / "root";
        packagePath = "Template-1.0.15.tar.xz";
        shipped.setWine(fakeWine);
        buildPackage(server.files());
        c.arrange(*this);
        const auto result = prepare();
        ::unsetenv("FAKE_WINECFG_FAIL");
        // Just the start is compared: what follows can hold the path of the logs or the tool's own
        // words, which differ from run to run.
        EXPECT_TRUE(result.failure.starts_with(c.failureStart)) << c.name << ": " << result.failure;
        EXPECT_EQ(result.out, c.out) << c.name;
        EXPECT_FALSE(fs::exists(root / "runtime-ready")) << c.name;
        EXPECT_EQ(stagingFolders(), std::vector<std::string>{}) << c.name;
    }
}

// The package downloads while the engine is installed and Windows boots: a failure of either
// ends the other at once and is the one shown, and the next preparation completes.
TEST_F(Prepare, AFailingBranchEndsTheOtherAndTheNextPreparationCompletes) {
    struct Case {
        const char* name;
        std::function<void(Prepare&)> arrange;
        std::string failureStart;
    };
    const Case cases[] = {
        {"package address missing while Windows boots",
         [](Prepare& t) {
             ::setenv("FAKE_BOOT_DELAY", "30", 1);
             // curl ends with 22 when the server answers with an HTTP error. The boot is slowed to
             // 30 seconds, so the download fails first.
             t.packagePath = "absent.tar.xz";
         },
         "curl failed (22). "},
        {"download hung up half-way while Windows boots",
         [](Prepare& t) {
             ::setenv("FAKE_BOOT_DELAY", "30", 1);
             t.server.setGate("");
             t.packagePath = "held/Template-1.0.15.tar.xz";
             // Hung up half-way once the download has asked for the package.
             t.gatekeeper = std::thread([&t, asked = t.server.requests().size()] {
                 for (int i = 0; i < 1500 && t.server.requests().size() == asked; ++i)
                     std::this_thread::sleep_for(std::chrono::milliseconds(20));
                 t.server.setGate("fail");
             });
         },
         "curl failed (18). "},
        {"winecfg failing while the download waits",
         [](Prepare& t) {
             // Nobody opens this gate, so the preparation can return only if the failing winecfg
             // also ends the waiting download.
             t.server.setGate("");
             t.packagePath = "held/Template-1.0.15.tar.xz";
             ::setenv("FAKE_WINECFG_FAIL", "1", 1);
         },
         "wine failed (4). winecfg broke\n"},
    };
    for (const auto& c : cases) {
        TempDir caseRoot;
        root = caseRoot / "root";
        shipped.setWine(fakeWine);
        c.arrange(*this);
        const auto result = prepare();
        // Joined before the next round, since assigning to a thread that is still joinable
        // terminates the program. Cases without a gatekeeper skip this.
        if (gatekeeper.joinable()) gatekeeper.join();
        ::unsetenv("FAKE_BOOT_DELAY");
        ::unsetenv("FAKE_WINECFG_FAIL");

        EXPECT_TRUE(result.failure.starts_with(c.failureStart)) << c.name << ": " << result.failure;
        EXPECT_EQ(result.out.find(preparing), std::string::npos)
            << c.name << ": the package never came in, so no preparation failed";
        EXPECT_FALSE(fs::exists(root / "runtime-ready")) << c.name;
        EXPECT_FALSE(fs::exists(root / "deps")) << c.name;
        // A partial download must not stand under the archive's name, where the next run would
        // take it for the kept package.
        EXPECT_FALSE(fs::exists(root / "downloads/Template-1.0.15.tar.xz")) << c.name;

        // The same root is used again with the plain address, so this run has to cope with
        // whatever the failed one left there.
        packagePath = "Template-1.0.15.tar.xz";
        const auto again = prepare();

        EXPECT_EQ(again.failure, "") << c.name;
        EXPECT_TRUE(fs::exists(root / "runtime-ready")) << c.name;
        EXPECT_EQ(stagingFolders(), std::vector<std::string>{}) << c.name;
    }
}

TEST_F(Prepare, EngineLinksIntoThePackageAreMadeOnceItIsIn) {
    const auto link = "lib/wine/x86_64-unix/d3d12.so";
    const auto dependency = "renderer/d3dmetal/wine/x86_64-unix/d3d12.so";
    // A JSON object that maps the link's path in the engine to its target in the package's
    // frameworks, which do not exist yet while the engine is installed.
    shipped.writeLinks(std::string(R"({")") + link + R"(": ")" + dependency + R"("})");
    // A slow download: the package comes in only once the engine is installed.
    server.setGate("");
    packagePath = "held/Template-1.0.15.tar.xz";
    // Lets the gatekeeper stop when the preparation fails before it writes the engine's selection;
    // without it the join below would wait for ever.
    std::atomic<bool> ended = false;
    gatekeeper = std::thread([&] {
        while (!ended && !fs::exists(root / "engine-selection.json"))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        server.setGate("open");
    });
    const auto result = prepare();
    // Set and joined before the first assertion that can leave the test, because the thread refers
    // to this function's local flag and may not be destroyed while joinable.
    ended = true;
    gatekeeper.join();
    ASSERT_EQ(result.failure, "");
    // The lines keep their order although the package arrives after the engine: the preparing line
    // waits for both.
    EXPECT_EQ(result.out, hostLine + downloading + engineLines + preparing + readyLine);
    EXPECT_EQ(fs::read_symlink(runtime().engine() / link), root / "deps/Frameworks" / dependency);

    // Again: the link is kept, and one that leads elsewhere is made again.
    fs::remove(runtime().engine() / link);
    // A link whose target does not exist. Testing it with exists() would report nothing there, yet
    // its name is taken, so it has to be removed before the right one can be made.
    fs::create_symlink(dir / "elsewhere.so", runtime().engine() / link);
    ASSERT_EQ(prepare().failure, "");
    EXPECT_EQ(fs::read_symlink(runtime().engine() / link), root / "deps/Frameworks" / dependency);
}

// The room was checked before the first run; a disk that fills during it says so in either
// branch, as the check does, rather than as a failed download or copy.
TEST_F(Prepare, ADiskThatFillsDuringTheFirstRunSaysSo) {
#ifdef __linux__
    {
        // Tries a mount first and skips the test where it is not permitted, such as for an
        // ordinary user. The probe is unmounted before its folder is removed.
        TempDir probe;
        if (::mount("tmpfs", probe.path().c_str(), "tmpfs", 0, "size=4k") != 0)
            GTEST_SKIP() << "cannot mount a small disk here";
        ::umount(probe.path().c_str());
    }
    struct Case {
        const char* name;
        std::function<void(Prepare&)> arrange;
    };
    const Case cases[] = {
        {"the package's download: curl cannot write it",
         [](Prepare& t) {
             // The downloads folder on a small disk of its own, full.
             const auto downloads = t.root / "downloads";
             fs::create_directories(downloads);
             ASSERT_EQ(::mount("tmpfs", downloads.c_str(), "tmpfs", 0, "size=16k"), 0);
             // Eight files of 4 KiB are 32 KiB for a disk of 16 KiB. The later writes fail without
             // an exception, which leaves the disk full whatever room it had at first.
             for (int i = 0; i < 8; ++i)
                 std::ofstream(downloads / ("fill" + std::to_string(i))) << std::string(4096, 'x');
         }},
        {"the engine's copy: cp cannot write it",
         [](Prepare& t) {
             // cp as the host has it, into a staging folder on a small disk of its own.
             t.host.treeCopy = {"/usr/bin/unshare",
                                "-m",
                                "/bin/sh",
                                "-c",
                                "mkdir \"$2\" && mount -t tmpfs -o size=4k vantry-test \"$2\" && "
                                "exec /usr/bin/cp -a \"$1/.\" \"$2\"",
                                "sh"};
         }},
    };
    // The second case replaces the host's copy command, so each round starts from this copy.
    const auto savedHost = host;
    for (const auto& c : cases) {
        TempDir caseRoot;
        root = caseRoot / "root";
        host = savedHost;
        c.arrange(*this);
        // Declared after caseRoot and so run before it: the disk must be unmounted before its
        // folder can be deleted. The engine's case mounts nothing here, and the result of umount
        // is ignored; its disk lives in the mount namespace that unshare makes and goes with that
        // process.
        const AtExit unmount([&] { ::umount((root / "downloads").c_str()); },
                             [](std::string_view what) { ADD_FAILURE() << what; });
        const auto result = prepare();
        // The message is checked at both ends, because the amount of free space between them
        // depends on the machine.
        EXPECT_TRUE(result.failure.starts_with(
            "Vantry needs about 3 GB free on this disk to set up, and only "))
            << c.name << ": " << result.failure;
        EXPECT_TRUE(result.failure.ends_with(" are free. Free up some space, then try again."))
            << c.name << ": " << result.failure;
        EXPECT_FALSE(fs::exists(root / "runtime-ready")) << c.name;
    }
#else
    GTEST_SKIP() << "mounts a small disk, which needs Linux";
#endif
}

TEST_F(Prepare, EnginesSetAsideAreRemovedByALaterPreparationThatSucceeds) {
    ASSERT_EQ(prepare().failure, "");
    fs::remove(runtime().engine() / "bin/wine"); // nothing can run from it: set aside
    auto result = prepare();
    ASSERT_EQ(result.failure, "");
    EXPECT_NE(result.out.find("they were kept as damaged-engine-9-9-"), std::string::npos);
    // The removal belongs to the end of a successful run, and it spares the engine that this same
    // run has just set aside. The failed run below must spare it too, and the next good one takes
    // it away.
    EXPECT_EQ(entriesStarting("damaged-engine-").size(), 1u) << "kept for a look until the next";

    ::setenv("FAKE_WINECFG_FAIL", "1", 1);
    result = prepare();
    ::unsetenv("FAKE_WINECFG_FAIL");
    EXPECT_NE(result.failure, "");
    EXPECT_EQ(entriesStarting("damaged-engine-").size(), 1u) << "a failed preparation keeps it";

    EXPECT_EQ(prepare().failure, "");
    EXPECT_EQ(entriesStarting("damaged-engine-"), std::vector<std::string>{});
    EXPECT_TRUE(fs::exists(runtime().engine() / "bin/wine"));
}

TEST_F(Prepare, PrefixThatNeverAppears) {
    shipped.setWine("echo wine-9"); // wineboot "succeeds" but makes nothing
    // A registry without a system folder fails at once (a missing registry would be waited
    // for during 90 seconds first).
    writeText(root / "prefix/system.reg", "registry without a system folder");
    const auto result = prepare();
    EXPECT_EQ(
        result.failure,
        "Wine did not finish creating the Windows environment. Check the setup logs and retry.");
}

TEST_F(Prepare, RefusedWhileASessionRuns) {
    // The process runs from the engine's folder in this root, which is what marks it as a session.
    // It must stay alive until the preparation has looked, so it is held in a variable.
    const auto session = liveProcessAt(root / "engine/lib/wine/wine-preloader");
    const auto result = prepare();
    EXPECT_EQ(result.failure, "Save and close AoE IV and this app's Steam client before setting up "
                              "or repairing the environment.");
    // The host check comes first and the session check next, before the download: the server sees
    // no request.
    EXPECT_EQ(result.out, hostLine);
    EXPECT_EQ(server.requests().size(), 0u);
}

TEST_F(Prepare, HostileArchiveMembersStayInsideTheStagingFolder) {
    // GNU tar skips members that climb with "..", strips a leading "/", and writes nothing
    // through a link it has just extracted; it then fails, and so does the preparation.
    const auto outside = dir / "outside";
    fs::create_directories(outside);
    const auto script = dir / "evil.py";
    // The archive also holds the D3D12 library, so the failure cannot be put down to an incomplete
    // package. The other members try a climb, an absolute path and a way through a link made by
    // the member before.
    writeText(script, R"(import io, sys, tarfile
out, outside = sys.argv[1], sys.argv[2]
def add(t, name, data=b"x", link=None):
    info = tarfile.TarInfo(name)
    if link:
        info.type, info.linkname = tarfile.SYMTYPE, link
        t.addfile(info)
    else:
        info.size = len(data)
        t.addfile(info, io.BytesIO(data))
with tarfile.open(out, "w:xz") as t:
    add(t, "Template-1.0.15.app/Contents/Frameworks/renderer/d3dmetal/wine/x86_64-unix/d3d12.so")
    add(t, "../../escaped.txt")
    add(t, outside + "/absolute.txt")
    add(t, "Template-1.0.15.app/link", link=outside)
    add(t, "Template-1.0.15.app/link/through-link.txt")
)");
    ASSERT_EQ(runProgram("/usr/bin/python3",
                         {script.string(), (server.files() / "Template-1.0.15.tar.xz").string(),
                          outside.string()})
                  .status,
              0);
    const auto result = prepare();
    EXPECT_TRUE(result.failure.starts_with("tar failed (2). ")) << result.failure;
    EXPECT_EQ(listFolder(outside), std::vector<std::string>{});
    // Two places are checked because "../../" leads to a different one depending on how deep tar
    // unpacks: from a folder directly in the root it would reach the folder above the root.
    EXPECT_FALSE(fs::exists(root / "escaped.txt"));
    EXPECT_FALSE(fs::exists(dir / "escaped.txt"));
    EXPECT_EQ(stagingFolders(), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(root / "deps"));
}
