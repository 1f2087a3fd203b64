/*
 * Drives the engine installer and the manifest digest with small script-based engines in temporary
 * folders, and compares failure text, printed output and what is left on disk. The fixture lays
 * out a shipped engine and a data root, a test changes either of them, and an attempt at
 * ensureCurrentEngine is captured as a result. The selection file is the main witness: a
 * successful install moves it to 9-9, while a refused one must leave it as it was. The last test
 * skips installing and calls engineDigest directly.
 */
#include "Core/Digest.h"
#include "Core/EngineSelection.h"
#include "Core/Failure.h"
#include "Core/Runtime.h"
#include "FakeEngine.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace hollisk;
using namespace testing_support;

namespace {

// Progress texts end in a newline and are matched against the captured output, whereas
// failedVerification is matched against the failure, so the tests also fix which of the two ways a
// message reaches the user.
const std::string updating =
    "Updating game components. Steam, games and saves will stay in place…\n";
const std::string updated =
    "Game components updated. The previous engine has been retained for recovery.\n";
const std::string failedVerification =
    "The new game components failed verification. Your previous engine is unchanged.";
const std::string incomplete =
    "The staged engine is incomplete. Your previous engine is unchanged.";

// The fields are deliberately changeable: a test may point shipped and rootPath somewhere else,
// and the helpers follow because they read both on each call.
class EngineInstall : public ::testing::Test {
  protected:
    // Must stay first: the two fields below take their paths from it, and members are built in
    // declaration order and destroyed in reverse, so the folder also outlives them.
    TempDir dir;
    FakeEngine shipped{dir / "resources"};
    fs::path rootPath = dir / "root";

    // Returns a new Runtime each time, so no state in memory carries over from one call to the
    // next; what a later call knows of an earlier one comes from disk.
    Runtime runtime() const {
        return Runtime(rootPath, shipped.resources, GameProfile::aoeIV(), testHost(dir.path()));
    }
    // The qualified name is needed because inside the class a plain attempt finds this member,
    // which hides the namespace's function although its parameters differ.
    Attempt attempt() const {
        return testing_support::attempt([&] { runtime().ensureCurrentEngine(); });
    }
    // A missing file gives nullopt, which compares unequal to any text, so an absent selection
    // cannot pass for an empty one.
    std::optional<std::string> selectionText() const {
        const auto file = rootPath / "engine-selection.json";
        return fs::exists(file) ? std::optional(readText(file)) : std::nullopt;
    }
    std::vector<std::string> stagingFolders() const {
        std::vector<std::string> names;
        for (const auto& name : listFolder(rootPath))
            if (name.starts_with("engine-staging-")) names.push_back(name);
        return names;
    }
    // An installed engine of an older version, selected, whose wineserver does what `onWait` says.
    void installPrevious(const std::string& onWait) const {
        writeScript(rootPath / "engine-old/bin/wine", "echo wine-old");
        writeScript(rootPath / "engine-old/bin/wineserver", onWait);
        // The current entry holds a bare version, so "old" stands for the folder engine-old. The
        // previous entry holds a whole folder name, which is why later expectations read
        // "engine-old" there.
        writeText(rootPath / "engine-selection.json", R"({"current":"old"})");
    }
};

} // namespace

// With no selection file the earlier engine is taken to be "engine", so that unversioned name is
// recorded as previous even though this root never held such a folder.
TEST_F(EngineInstall, FreshDataRoot) {
    const auto result = attempt();
    EXPECT_EQ(result.failure, "");
    EXPECT_EQ(result.out, updating + updated);
    EXPECT_EQ(selectionText(), R"({"current":"9-9","previous":"engine"})");
    EXPECT_EQ(runtime().engine(), rootPath / "engine-9-9");
    for (const auto& [file, sha] : shipped.manifest.files)
        EXPECT_EQ(digest(runtime().engine() / file), sha) << file;
    EXPECT_TRUE(fs::is_symlink(runtime().engine() / "bin/wine")) << "links are kept as links";
    EXPECT_EQ(stagingFolders(), std::vector<std::string>{});
}

TEST_F(EngineInstall, AlreadyCurrentReturnsSilentlyWithoutCheckingIdleness) {
    ASSERT_EQ(attempt().failure, "");
    // Taken after the first install, so that its logs are already in the list and any difference
    // later must come from the second call.
    const auto logs = listFolder(runtime().logs());
    // A live session would refuse an install; the current engine needs none.
    writeScript(runtime().server(), "exec sleep 30");
    const auto result = attempt();
    EXPECT_EQ(result.failure, "");
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(listFolder(runtime().logs()), logs) << "nothing was run";
}

// Installing 9-9 and then selecting the old engine leaves a complete target that is not selected.
// The install then has to verify it and rewrite the selection, with engine-old as the way back.
TEST_F(EngineInstall, TargetPresentButNotSelectedIsReverifiedAndSelected) {
    ASSERT_EQ(attempt().failure, "");
    installPrevious("exit 0");
    // The manifest does not list this file. It survives only if the folder is reused, and the
    // success below also shows that an extra file does not fail verification.
    writeText(rootPath / "engine-9-9/kept-from-before", "x");
    const auto result = attempt();
    EXPECT_EQ(result.failure, "");
    EXPECT_EQ(result.out, updating + updated);
    EXPECT_TRUE(fs::exists(rootPath / "engine-9-9/kept-from-before")) << "no fresh copy was made";
    EXPECT_EQ(selectionText(), R"({"current":"9-9","previous":"engine-old"})");
    EXPECT_TRUE(fs::exists(rootPath / "engine-old/bin/wine")) << "the previous engine stays";
}

// The selection still names 9-9 here, so a matching version is not enough for the silent return:
// files needed to start the engine must be present too.
TEST_F(EngineInstall, ASelectedEngineThatCannotStartIsSetAsideAndBuiltAgain) {
    // Removed by a cleaner, or half deleted by hand: nothing can start from it, and every
    // command would otherwise fail on it the same way.
    for (const char* missing : {"bin/wine", "lib/wine/wine"}) {
        SCOPED_TRACE(missing);
        // Each pass starts from an empty root; otherwise the folder set aside for bin/wine would
        // still be there when lib/wine/wine is tried.
        fs::remove_all(rootPath);
        installPrevious("exit 0");
        ASSERT_EQ(attempt().failure, "");
        fs::remove(rootPath / "engine-9-9" / missing);
        writeText(rootPath / "engine-9-9/kept-from-before", "x");
        const auto result = attempt();
        ASSERT_EQ(result.failure, "");
        // The set-aside folder's name ends in a part the test does not know, so the output is
        // matched from both ends around it.
        EXPECT_TRUE(result.out.starts_with(updating + "Earlier game components were incomplete; "
                                                      "they were kept as damaged-engine-9-9-"))
            << result.out;
        EXPECT_TRUE(result.out.ends_with(updated)) << result.out;
        EXPECT_TRUE(fs::exists(runtime().wine()));
        EXPECT_FALSE(fs::exists(rootPath / "engine-9-9/kept-from-before")) << "a fresh copy";
        // The way back is still the engine before it.
        EXPECT_EQ(selectionText(), R"({"current":"9-9","previous":"engine-old"})");
        // Once repaired, it is current again.
        EXPECT_EQ(attempt().out, "");
    }
}

// The target is not selected here, so it is verified by digest and a fault in a mere data file is
// enough to reject it. A changed and a missing file must end alike: the folder moved aside, a new
// one built and selected.
TEST_F(EngineInstall, BrokenTargetIsSetAsideAndBuiltAgain) {
    struct Case {
        const char* name;
        // Receives the installed folder, not the shipped one, so the source for the rebuild stays
        // intact.
        std::function<void(const fs::path& target)> damage;
    };
    const Case cases[] = {
        {"a file changed",
         [](const fs::path& t) { writeText(t / "lib/wine/data-0.bin", "tampered"); }},
        {"a file missing", [](const fs::path& t) { fs::remove(t / "lib/wine/data-0.bin"); }},
    };
    for (const auto& c : cases) {
        fs::remove_all(rootPath);
        ASSERT_EQ(attempt().failure, "") << c.name;
        // Left by an earlier fault: present, not selected, not what the manifest says.
        fs::remove(rootPath / "engine-selection.json");
        c.damage(rootPath / "engine-9-9");
        writeText(rootPath / "engine-9-9/kept-from-before", "x");

        const auto result = attempt();
        EXPECT_EQ(result.failure, "") << c.name;
        EXPECT_EQ(selectionText(), R"({"current":"9-9","previous":"engine"})") << c.name;
        for (const auto& [file, sha] : shipped.manifest.files)
            EXPECT_EQ(digest(rootPath / "engine-9-9" / file), sha) << c.name << ": " << file;
        // The name is read back from the listing because its ending varies. ASSERT_EQ leaves the
        // test unless there is exactly one match, so aside[0] is never read from an empty list.
        std::vector<std::string> aside;
        for (const auto& name : listFolder(rootPath))
            if (name.starts_with("damaged-engine-9-9-")) aside.push_back(name);
        ASSERT_EQ(aside.size(), 1u) << c.name;
        EXPECT_TRUE(fs::exists(rootPath / aside[0] / "kept-from-before")) << "kept, not deleted";
        EXPECT_EQ(result.out, updating +
                                  "Earlier game components were incomplete; they were kept as " +
                                  aside[0] + " and are being replaced.\n" + updated)
            << c.name;
        EXPECT_EQ(stagingFolders(), std::vector<std::string>{}) << c.name;
    }
}

// Each case spoils one thing in an otherwise good shipped engine, then the same outcomes are
// checked: the failure, the output, the untouched selection and no staging folder left behind.
TEST_F(EngineInstall, FailuresLeaveThePreviousEngineSelected) {
    struct Case {
        const char* name;
        std::function<void(FakeEngine&, const fs::path& outside)> change;
        // Compared as a prefix, so that details after it, such as the path in a filesystem error,
        // need not be known.
        std::string failure;
        // False where the manifest itself is refused, which happens before the progress line is
        // printed. The other faults come to light only once the install has begun.
        bool printsUpdating = true;
    };
    const Case cases[] = {
        {"wrong digest",
         [](FakeEngine& e, const fs::path&) {
             // The value has the 64 characters of a real digest, so the manifest is accepted and
             // the failure comes from comparing the file.
             e.manifest.files["lib/wine/data-0.bin"] = std::string(64, '0');
         },
         failedVerification},
        {"uppercase digest never matches",
         [](FakeEngine& e, const fs::path&) {
             // The content is right and only the case of the hex letters differs, which pins the
             // comparison as exact: "ab12" would not equal "AB12".
             auto& sha = e.manifest.files["lib/wine/data-0.bin"];
             std::ranges::transform(sha, sha.begin(), ::toupper);
         },
         failedVerification},
        {"link pointing outside staging, even with the right content",
         [](FakeEngine& e, const fs::path& outside) {
             // The copy is made before the original is removed, so the link leads to bytes with
             // the listed digest and only its location can be the reason for refusal.
             fs::copy_file(e.engine() / "lib/wine/data-0.bin", outside);
             fs::remove(e.engine() / "lib/wine/data-0.bin");
             fs::create_symlink(outside, e.engine() / "lib/wine/data-0.bin");
         },
         failedVerification},
        {"file listed but not shipped",
         [](FakeEngine& e, const fs::path&) { fs::remove(e.engine() / "lib/wine/data-0.bin"); },
         "filesystem error: Could not read the file: No such file or directory"},
        {"startup check",
         [](FakeEngine& e, const fs::path&) {
             // This loader exits with 0 but prints the wrong thing. Without rehash the edited
             // script would already fail verification and the startup check would not be reached.
             writeScript(e.engine() / "lib/wine/wine", "echo 'hello'");
             e.rehash();
         },
         "The new engine didn't pass its startup check. Your previous engine is unchanged."},
        {"loader that fails",
         [](FakeEngine& e, const fs::path&) {
             // The exit status goes into the brackets and the output follows it: exit 5 after
             // printing "broken" gives "wine failed (5). broken" and a newline.
             writeScript(e.engine() / "lib/wine/wine", "echo broken; exit 5");
             e.rehash();
         },
         "wine failed (5). broken\n"},
        {"server that fails its version",
         [](FakeEngine& e, const fs::path&) {
             writeScript(e.engine() / "lib/wine/wineserver", "exit 4");
             e.rehash();
         },
         "wineserver failed (4). "},
        {"link target absolute",
         [](FakeEngine& e, const fs::path&) {
             // A key is the place of the link inside the engine and its value is the dependency it
             // leads to; this case spoils the value, the next two spoil the key.
             e.writeLinks(R"({"lib/wine/x.so": "/etc/passwd"})");
         },
         "Invalid runtime dependency manifest."},
        {"link path climbing out",
         [](FakeEngine& e, const fs::path&) {
             e.writeLinks(R"({"lib/../../x.so": "renderer/x.so"})");
         },
         "Invalid runtime dependency manifest."},
        {"link path cut short by a NUL",
         [](FakeEngine& e, const fs::path&) {
             e.writeLinks(R"({"lib/wine/x.so\u0000/..": "renderer/x.so"})");
         },
         "Invalid runtime dependency manifest."},
        {"missing dependency",
         [](FakeEngine& e, const fs::path&) {
             // A "." component is not what is refused here: the path passes as valid, the file is
             // absent, and the message repeats the path as written.
             e.writeLinks(R"({"lib/wine/x.so": "renderer/./x.so"})");
         },
         "Missing dependency: renderer/./x.so"},
        {"link map not an object of strings",
         [](FakeEngine& e, const fs::path&) { e.writeLinks(R"({"lib/wine/x.so": 3})"); },
         "[json.exception.type_error.302] type must be string, but is number"},
        {"manifest version unsafe",
         [](FakeEngine& e, const fs::path&) { e.manifest.version = "9.9"; },
         "Invalid engine update manifest.", false},
        {"manifest path climbing out",
         [](FakeEngine& e, const fs::path&) { e.manifest.files["../x"] = std::string(64, 'a'); },
         "Invalid engine update path or hash.", false},
    };
    for (const auto& c : cases) {
        TempDir caseDir;
        FakeEngine engine(caseDir / "resources");
        // A change may edit files or only the manifest in memory, so writeManifest has to come
        // after it for the runtime to read the altered version.
        c.change(engine, caseDir / "outside.bin");
        engine.writeManifest();
        // attempt() reads the fixture's fields, so they are pointed at this case's folders.
        // caseDir is deleted at the end of the pass, hence both are set again in each one.
        shipped = engine;
        rootPath = caseDir / "root";
        installPrevious("exit 0");

        const auto result = attempt();
        EXPECT_TRUE(result.failure.starts_with(c.failure)) << c.name << ": " << result.failure;
        EXPECT_EQ(result.out, c.printsUpdating ? updating : "") << c.name;
        EXPECT_EQ(selectionText(), R"({"current":"old"})") << c.name;
        EXPECT_EQ(stagingFolders(), std::vector<std::string>{}) << c.name;
    }
}

TEST_F(EngineInstall, DependencyLinksPointIntoTheGamesFrameworks) {
    // Must exist before the install, which otherwise stops with "Missing dependency". The value in
    // the link map is relative to deps/Frameworks, and the "./" in its key is dropped from the
    // place where the link is made.
    const auto d3d12 = rootPath / "deps/Frameworks/renderer/d3dmetal/wine/x86_64-unix/d3d12.so";
    writeText(d3d12, "d3d12");
    shipped.writeLinks(R"({"lib/wine/x86_64-unix/./d3d12.so":
                           "renderer/d3dmetal/wine/x86_64-unix/d3d12.so"})");
    ASSERT_EQ(attempt().failure, "");
    const auto link = rootPath / "engine-9-9/lib/wine/x86_64-unix/d3d12.so";
    ASSERT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), d3d12);
}

TEST_F(EngineInstall, RefusedWhileTheGameOrSteamRuns) {
    installPrevious("exit 0");
    // Kept in a variable because a temporary would be destroyed before attempt() runs. The old
    // server script exits with 0 at once, so this process alone causes the refusal.
    const auto game = liveProcessAt(rootPath / "engine-old/lib/wine/wine-preloader");
    const auto result = attempt();
    EXPECT_EQ(result.failure,
              "Save and close your game and Steam before updating game components.");
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(selectionText(), R"({"current":"old"})");
    EXPECT_FALSE(fs::exists(rootPath / "engine-9-9"));
}

TEST_F(EngineInstall, LeftoversOfKilledCommandsAreSweptButNoEngine) {
    installPrevious("exit 0");
    for (const char* name : {"engine-staging-1", "deps-staging-2", "hash-staging-3"})
        writeText(rootPath / name / "partial", "left by a killed command");
    writeText(rootPath / "settings-staging-5.reg", "a game settings' registry file");
    // The sweep must go by how a name begins, not by whether it contains "staging":
    // engine-staging-1 is removed, engine-1-staging-4 is an engine and stays.
    writeText(rootPath / "engine-1-staging-4/bin/wine", "an engine whose version says staging");
    EXPECT_EQ(attempt().failure, "");
    // The whole listing is compared, so both a leftover that survived and a folder removed by
    // mistake would show.
    EXPECT_EQ(listFolder(rootPath),
              (std::vector<std::string>{"engine-1-staging-4", "engine-9-9", "engine-old",
                                        "engine-selection.json", "logs"}));
}

TEST_F(EngineInstall, TemporariesOfKilledWritesAreSweptButNoneAWriterMayHaveAtWork) {
    installPrevious("exit 0");
    // Both groups of names share this one value and the same shape, so only the file name in front
    // of it can tell the sweep which to remove.
    const std::string uuid = "0B7A2D4C-1E2F-4A3B-9C8D-7E6F5A4B3C2D";
    // Files only commands write, under the operation lock: what a killed one left is swept.
    for (const char* file : {"runtime-ready", "engine-selection.json", "steam-remedy.json"})
        writeText(rootPath / ("." + std::string(file) + "." + uuid + ".tmp"), "cut short");
    // The window and `watch` write these without the lock, perhaps at this moment.
    const std::vector<std::string> atWork = {"." + std::string("license-accepted.") + uuid + ".tmp",
                                             ".steam-watch.json." + uuid + ".tmp"};
    for (const auto& name : atWork)
        writeText(rootPath / name, "being written");
    EXPECT_EQ(attempt().failure, "");
    EXPECT_EQ(listFolder(rootPath),
              (std::vector<std::string>{atWork[0], atWork[1], "engine-9-9", "engine-old",
                                        "engine-selection.json", "logs"}));
}

// A check that files stay inside staging, as the outside-link case demands, must also hold when
// the root itself is a link: comparing a resolved path with an unresolved one would refuse good
// files.
TEST_F(EngineInstall, DataRootReachedThroughASymbolicLink) {
    fs::create_directories(dir / "real-root");
    fs::create_directory_symlink(dir / "real-root", dir / "linked-root");
    rootPath = dir / "linked-root";
    EXPECT_EQ(attempt().failure, "");
    EXPECT_TRUE(fs::exists(dir / "real-root/engine-9-9/bin/wine"));
}

// Under the unsigned-digest format a Mach-O file costs a signature check and a stripped copy:
// once an install, whether the engine is built afresh or found in place.
TEST_F(EngineInstall, EachMachOFileIsCheckedOnce) {
    const auto log = dir / "codesign.log";
    const auto codesign = dir / "codesign";
    // Logs the first argument of each call and exits with 0, so verification succeeds. Removing a
    // signature overwrites the given copy with the word "unsigned", whose digest is then
    // predictable.
    writeScript(codesign,
                "echo \"$1\" >> '" + log.string() +
                    "'\n"
                    "if [ \"$1\" = --remove-signature ]; then printf unsigned > \"$2\"; fi");
    writeText(shipped.engine() / "lib/wine/ntdll.so", "\xCF\xFA\xED\xFE" + std::string(60, 'x'));
    shipped.rehash();
    writeText(dir / "unsigned", "unsigned");
    // Comes after rehash, which would otherwise replace it with the digest of the file as it is.
    // The unsigned format expects the digest of the stripped copy.
    shipped.manifest.files["lib/wine/ntdll.so"] = digest(dir / "unsigned");
    shipped.manifest.hashFormat = "unsigned-macho-sha256-v1";
    shipped.writeManifest();
    // The fixture's runtime() uses an unchanged test host, so this test builds its own Runtime to
    // get the fake signing tool in.
    Host host = testHost(dir.path());
    host.codesign = codesign;
    const auto install = [&] {
        return testing_support::attempt([&] {
            Runtime(rootPath, shipped.resources, GameProfile::aoeIV(), host).ensureCurrentEngine();
        });
    };
    ASSERT_EQ(install().failure, "");
    EXPECT_EQ(readText(log), "--verify\n--remove-signature\n") << "built afresh";
    fs::remove(log);
    installPrevious("exit 0"); // the new engine stays in place, no longer selected
    ASSERT_EQ(install().failure, "");
    EXPECT_EQ(readText(log), "--verify\n--remove-signature\n") << "found in place";
}

// Checks which files are hashed as they are and which through a stripped copy. Every stripped case
// yields the same digest, that of the word "unsigned", because the fake tool writes that whatever
// the file held.
TEST(EngineDigest, Kinds) {
    TempDir dir;
    // A code-signing tool that verifies when the file ".verify" beside it says so, and "removes
    // the signature" by rewriting the copy.
    const auto codesign = dir / "codesign";
    writeScript(codesign,
                "case \"$1\" in\n"
                "  --verify) [ \"$(cat \"$0.verify\")\" = ok ] || { echo invalid; exit 1; } ;;\n"
                "  --remove-signature) printf unsigned > \"$2\" ;;\nesac");
    Host host = testHost(dir.path());
    host.codesign = codesign;
    const Runtime runtime(dir / "root", dir.path(), GameProfile::aoeIV(), host);
    const auto scratch = dir / "tmp";
    fs::create_directories(scratch);
    // Working copies go to this otherwise empty folder, so listing it after each case shows
    // whether they were removed, also when verification failed.
    const ScopedEnvironment isolated({{"TMPDIR", scratch.string()}});

    EngineManifest plain{.version = "1", .files = {}, .hashFormat = std::nullopt};
    EngineManifest unsigned_ = plain;
    unsigned_.hashFormat = "unsigned-macho-sha256-v1";
    writeText(dir / "unsigned-bytes", "unsigned");
    const auto strippedSHA = digest(dir / "unsigned-bytes");

    struct Case {
        const char* name;
        std::string content;
        const EngineManifest* manifest;
        bool verifies;
        std::string expected; // "plain", "stripped" or a failure's beginning
    };
    const std::string tail = std::string(60, 'x');
    // The first four bytes decide, and only under the unsigned format. A three-byte or empty file
    // cannot match and is hashed as it is. The plain cases set verifies to false, so a failing
    // tool must not matter to them.
    const Case cases[] = {
        {"plain format, Mach-O bytes", "\xCF\xFA\xED\xFE" + tail, &plain, false, "plain"},
        {"plain file", "#!/bin/sh\n", &unsigned_, false, "plain"},
        {"shorter than a signature", "\xCF\xFA\xED", &unsigned_, false, "plain"},
        {"empty file", "", &unsigned_, false, "plain"},
        {"64-bit", "\xCF\xFA\xED\xFE" + tail, &unsigned_, true, "stripped"},
        {"32-bit", "\xCE\xFA\xED\xFE" + tail, &unsigned_, true, "stripped"},
        {"universal", "\xCA\xFE\xBA\xBE" + tail, &unsigned_, true, "stripped"},
        {"universal, swapped", "\xBE\xBA\xFE\xCA" + tail, &unsigned_, true, "stripped"},
        {"64-bit universal", "\xCA\xFE\xBA\xBF" + tail, &unsigned_, true, "stripped"},
        {"signature that does not verify", "\xCF\xFA\xED\xFE" + tail, &unsigned_, false,
         "codesign failed (1). invalid\n"},
    };
    for (const auto& c : cases) {
        const auto file = dir / "file";
        writeText(file, c.content);
        // The fake tool reads this file as "$0.verify", which lets one script accept or reject
        // from case to case.
        writeText(dir / "codesign.verify", c.verifies ? "ok" : "no");
        std::string result;
        try {
            result = runtime.engineDigest(file, *c.manifest);
        } catch (const Failure& failure) {
            result = failure.description();
        }
        if (c.expected == "plain")
            EXPECT_EQ(result, digest(file)) << c.name;
        else if (c.expected == "stripped")
            EXPECT_EQ(result, strippedSHA) << c.name;
        else
            EXPECT_TRUE(result.starts_with(c.expected)) << c.name << ": " << result;
        EXPECT_EQ(readText(file), c.content) << c.name << ": the original is untouched";
        EXPECT_EQ(listFolder(scratch), std::vector<std::string>{}) << c.name;
    }
    // Where the platform has no code-signing tool a Mach-O file cannot be verified.
    host.codesign = dir / "no-codesign";
    const Runtime bare(dir / "root", dir.path(), GameProfile::aoeIV(), host);
    writeText(dir / "file", "\xCF\xFA\xED\xFE" + tail);
    EXPECT_THROW(bare.engineDigest(dir / "file", unsigned_), std::system_error);
}
