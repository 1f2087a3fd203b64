/*
 * Runs Runtime::hostCheck on made-up hosts and compares what it prints, the failure it throws and
 * the logs it leaves. The check goes from the macOS version to the translation probe and then to
 * the helper probe, stopping at the first that fails, so the number of logs shows how far it came.
 * Two further tests run the shipped helper through a whole bundle, and the check on a disk without
 * room.
 */
#include "Base/AtExit.h"
#include "Core/Failure.h"
#include "Core/Runtime.h"
#include "FakeEngine.h"
#include "TestSupport.h"

#include <fstream>
#include <gtest/gtest.h>
#ifdef __linux__
#include <sys/mount.h>
#endif

using namespace hollisk;
using namespace testing_support;

namespace {

const std::string passed = "Apple Silicon, macOS and Rosetta compatibility checks passed.\n";
const std::string rosetta = "Rosetta is required. Open an Intel app and follow macOS's Rosetta "
                            "installation prompt, then try again.";
// Ends in a space because the reason is appended directly, as in "Ostrel failed (3). no AVX".
const std::string incompatible = "The optimization is not compatible with this Mac's current "
                                 "Rosetta runtime. No system settings were changed. ";

struct Result {
    std::string out;
    std::string failure;
    size_t logs;
};

} // namespace

TEST(HostCheck, Outcomes) {
    struct Case {
        const char* name;
        std::string osVersion;
        // None sets no lower bound, which is how version 6.1.0 passes.
        std::optional<int> minimum;
        std::vector<std::string> probe;
        std::optional<std::string> ostrel; // script body; none: the helper is missing
        std::string out;
        // Only the beginning is given, since the texts go on with details such as the place of the
        // logs, which differs from run to run.
        std::string failureStart;
        size_t logs;
    };
    // A probe that cannot be started still leaves its log: the nonexistent arch counts 1 and the
    // missing helper 2. Only the version check, which starts no child, leaves 0.
    const Case cases[] = {
        {"passes", "6.1.0", std::nullopt, {"/usr/bin/true"}, "exit 0", passed, "", 2},
        {"macOS 26.0 passes", "26.0", 26, {"/usr/bin/true"}, "exit 0", passed, "", 2},
        {"macOS 15.4 runs no child",
         "15.4",
         26,
         {"/usr/bin/true"},
         "exit 0",
         "",
         "This build requires macOS 26 or later. Earlier macOS versions have not been validated.",
         0},
        {"failing translation probe", "26.1", 26, {"/usr/bin/false"}, "exit 0", "", rosetta, 1},
        {"translation probe that cannot start",
         "26.1",
         26,
         {"/nonexistent/arch", "-x86_64"},
         "exit 0",
         "",
         rosetta,
         1},
        {"failing helper probe",
         "26.1",
         26,
         {"/usr/bin/true"},
         "printf 'no AVX'; exit 3",
         "",
         incompatible + "Ostrel failed (3). no AVX\nLogs: ",
         2},
        {"missing helper",
         "26.1",
         26,
         {"/usr/bin/true"},
         std::nullopt,
         "",
         incompatible + "Could not start ",
         2},
    };
    for (const auto& c : cases) {
        // A new folder for each case keeps an earlier case's logs out of the count and its Ostrel
        // script from standing in for the missing helper.
        TempDir dir;
        Host host = testHost(dir.path());
        host.osVersion = c.osVersion;
        host.minimumOSMajor = c.minimum;
        host.translationProbe = c.probe;
        if (c.ostrel) writeScript(host.helpers() / "Ostrel", *c.ostrel);
        const Runtime runtime(dir / "root", dir.path(), GameProfile::aoeIV(), host);

        std::string failure;
        ::testing::internal::CaptureStdout();
        // The failure has to be caught before the capture is fetched below: GoogleTest allows one
        // capture of stdout at a time, and one left open would abort the next case.
        try {
            runtime.hostCheck();
        } catch (const Failure& error) {
            failure = error.description();
        }
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.out) << c.name;
        EXPECT_TRUE(failure.starts_with(c.failureStart)) << c.name << ": " << failure;
        // Every text starts with the empty string, so the line above cannot notice a failure in a
        // case that should pass; this one does.
        EXPECT_EQ(c.failureStart.empty(), failure.empty()) << c.name;
        EXPECT_EQ(listFolder(runtime.logs()).size(), c.logs) << c.name;
    }
}

TEST(HostCheck, TheShippedHelperPassesItsProbe) {
    TestBundle bundle;
    const auto outcome = bundle.run({"--command", "check", "--data-root", bundle.scratch() / "r"});
    EXPECT_TRUE(outcome.out.starts_with(passed)) << outcome.out;
}

TEST(HostCheck, AFullDiskSaysSoRatherThanRosetta) {
#ifdef __linux__
    TempDir dir;
    const auto root = dir / "root";
    fs::create_directories(root);
    // A disk of its own, filled: mounting one needs root, as the tests here usually run.
    if (::mount("tmpfs", root.c_str(), "tmpfs", 0, "size=16k,nr_inodes=4") != 0)
        GTEST_SKIP() << "cannot mount a small disk here";
    // Declared after dir, so it unmounts the disk before dir is destroyed, also when an ASSERT
    // leaves the test early.
    const AtExit unmount([&] { ::umount(root.c_str()); },
                         [](std::string_view what) { ADD_FAILURE() << what; });
    // Full: no block and no file more.
    bool full = false;
    // The disk has only four inodes, one of them its root folder, so creating a file fails long
    // before the limit of 64 passes.
    for (int i = 0; i < 64 && !full; ++i) {
        std::ofstream fill(root / ("fill" + std::to_string(i)));
        full = !fill.is_open();
        fill << std::string(4096, 'x');
    }
    ASSERT_TRUE(full);
    const Runtime runtime(root, dir.path(), GameProfile::aoeIV(), testHost(dir.path()));
    const auto result = attempt([&] { runtime.hostCheck(); });
    // The whole text is compared, so neither the Rosetta nor the compatibility message can be
    // mixed in.
    EXPECT_EQ(result.failure, "The disk that holds " + root.string() +
                                  " is full: nothing is free on this disk for Vantry's files. "
                                  "Free up some space, then try again.");
#else
    GTEST_SKIP() << "mounts a small disk, which needs Linux";
#endif
}
