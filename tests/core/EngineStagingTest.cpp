// The staging copy of a new engine: the host's tree copy, and the flush to disk that must end
// before the selection names the copy.
#include "Core/Runtime.h"
#include "FakeEngine.h"
#include "Platform/TreeFlush.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace hollisk;
using namespace testing_support;

// Runs the host's real copy command on a small tree, then compares the result with the source
// entry by entry.
TEST(EngineStaging, TreeCopyKeepsContentModesAndLinks) {
    TempDir dir;
    const auto source = dir / "Engine";
    writeText(source / "lib/wine/data.bin", "data");
    writeScript(source / "lib/wine/wine", "echo wine");
    fs::create_directories(source / "share/empty");
    fs::create_directories(source / "bin");
    fs::create_symlink("../lib/wine/wine", source / "bin/wine");
    fs::create_symlink("nowhere.so", source / "lib/missing.so"); // dangling, copied as it is
    // This folder holds both the source and the target, so a copy that followed the link would
    // descend into the tree it is copying.
    fs::create_symlink(dir.path(), source / "lib/outside");      // never followed

    const auto target = dir / "root/engine-staging";
    // Makes the parent alone and leaves the target to the copy command. The checks below expect
    // the content directly under the target, not in an "Engine" folder inside it.
    fs::create_directories(target.parent_path());
    // The list starts with the program and goes on with its options, so the source and then the
    // target are appended, and front() is split off as the program to run.
    auto copy = Host::current().treeCopy;
    copy.push_back(source.string());
    copy.push_back(target.string());
    const auto result = runProgram(copy.front(), {copy.begin() + 1, copy.end()});
    ASSERT_EQ(result.status, 0) << result.err;

    for (const char* file : {"lib/wine/data.bin", "lib/wine/wine"}) {
        EXPECT_EQ(readText(target / file), readText(source / file)) << file;
        EXPECT_EQ(fs::status(target / file).permissions(), fs::status(source / file).permissions())
            << file;
    }
    for (const char* link : {"bin/wine", "lib/missing.so", "lib/outside"}) {
        // Checked first because read_symlink() throws on anything but a link. Comparing the stored
        // text then shows that relative and dangling links were not resolved on the way.
        ASSERT_TRUE(fs::is_symlink(target / link)) << link;
        EXPECT_EQ(fs::read_symlink(target / link), fs::read_symlink(source / link)) << link;
    }
    EXPECT_TRUE(fs::is_directory(target / "share/empty"));
}

TEST(EngineStaging, FlushTakesEveryKindOfTree) {
    struct Case {
        const char* name;
        // The tree exists when this runs, but outside is just a path: a row that needs it creates
        // it.
        std::function<void(const fs::path& tree, const fs::path& outside)> make;
    };
    const Case cases[] = {
        {"empty folder", [](const fs::path&, const fs::path&) {}},
        {"files in nested folders",
         [](const fs::path& tree, const fs::path&) {
             writeText(tree / "lib/wine/x86_64-unix/ntdll.so", "ntdll");
             writeText(tree / "bin/wine", "wine");
             fs::create_directories(tree / "share/empty");
         }},
        {"link to a missing file",
         [](const fs::path& tree, const fs::path&) {
             fs::create_symlink("missing.so", tree / "dangling.so");
         }},
        {"link to a folder outside, not followed",
         [](const fs::path& tree, const fs::path& outside) {
             writeText(outside / "big.bin", "outside");
             fs::create_symlink(outside, tree / "frameworks");
         }},
        {"named pipe, never opened",
         [](const fs::path& tree, const fs::path&) {
             // Opening a pipe for reading waits for a writer, and none comes here: a flush that
             // opened it would hang instead of failing.
             ASSERT_EQ(::mkfifo((tree / "pipe").c_str(), 0600), 0);
         }},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const auto tree = dir / "engine-9-9";
        fs::create_directories(tree);
        c.make(tree, dir / "outside");
        EXPECT_NO_THROW(flushTree(tree)) << c.name;
    }
}

TEST(EngineStaging, FlushOfAMissingTreeNamesIt) {
    TempDir dir;
    try {
        flushTree(dir / "engine-9-9");
        FAIL() << "flushed a tree that is not there";
    } catch (const fs::filesystem_error& error) {
        // The error must carry the missing path and the system's code, so that a report can say
        // which tree was not flushed.
        EXPECT_EQ(error.path1(), dir / "engine-9-9");
        EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
        EXPECT_TRUE(
            std::string(error.what()).starts_with("filesystem error: Could not flush to disk"))
            << error.what();
    }
}

// The flush is the last step before the selection is written: a tree that cannot be flushed
// (here it is gone by then, as if the disk had refused it) fails the switch, and the previous
// engine stays selected.
TEST(EngineStaging, SwitchFailsWhenTheFlushFails) {
    TempDir dir;
    FakeEngine shipped(dir / "resources");
    // Called as X/bin/wineserver --version, this script prints the version and then deletes X:
    // "${0%/bin/wineserver}" cuts the program's own path back to the engine folder. The engine
    // thus answers its version check and is gone when the flush starts. Other calls exit with 0
    // and do nothing.
    writeScript(shipped.engine() / "lib/wine/wineserver",
                "[ \"$1\" = --version ] && { echo 'Wine 9.9'; rm -rf \"${0%/bin/wineserver}\"; }\n"
                "exit 0");
    shipped.rehash();
    shipped.writeManifest();
    const auto root = dir / "root";
    // "old" in the selection below stands for this folder, engine-old.
    writeScript(root / "engine-old/bin/wine", "echo wine-old");
    writeScript(root / "engine-old/bin/wineserver", "exit 0");
    writeText(root / "engine-selection.json", R"({"current":"old"})");

    const Runtime runtime(root, shipped.resources, GameProfile::aoeIV(), testHost(dir.path()));
    const auto result = attempt([&] { runtime.ensureCurrentEngine(); });
    // The path in the message ties the failure to the new engine's folder; a switch that failed
    // earlier for some other reason need not name it.
    EXPECT_NE(result.failure.find((root / "engine-9-9").string()), std::string::npos)
        << result.failure;
    EXPECT_EQ(readText(root / "engine-selection.json"), R"({"current":"old"})");
}
