/*
 * Checks how `keepShaderCache` turns the folder where D3DMetal looks for its cache into a link to
 * a folder that is kept under the data root. One test plants states that may be taken over and
 * expects the contents moved and the link in place, also after a second call. The other plants
 * states that must be refused and expects an unchanged tree and a logged line. Both compare whole
 * folder trees, so a stray change anywhere in them shows.
 */
#include "Core/ShaderCache.h"

#include "TestSupport.h"

#include <functional>
#include <gtest/gtest.h>
#include <map>

using namespace hollisk;
using namespace testing_support;

namespace {

// The capture starts before the work and ends after it. Googletest allows one stderr capture at a
// time, so calls to this helper cannot be nested.
std::string loggedBy(const std::function<void()>& work) {
    testing::internal::CaptureStderr();
    work();
    return testing::internal::GetCapturedStderr();
}

} // namespace

TEST(ShaderCache, WhatD3DMetalCompiledIsMovedInAndLinked) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& looked, const fs::path& old)> plant;
        std::map<std::string, std::string> kept; // what the kept folder holds after
    };
    // The form `treeContents` gives: paths relative to the folder, a file with its text, and a
    // directory with the word "folder". So `lib` needs an entry beside `lib/more.bin`.
    const std::map<std::string, std::string> compiled = {
        {"shaders.bin", "compiled"}, {"lib", "folder"}, {"lib/more.bin", "more"}};
    const Case cases[] = {
        {"nothing there yet", [](const fs::path&, const fs::path&) {}, {}},
        {"D3DMetal's own folder, moved in entry by entry",
         [](const fs::path& looked, const fs::path&) {
             writeText(looked / "shaders.bin", "compiled");
             writeText(looked / "lib/more.bin", "more");
         },
         compiled},
        {"an empty folder of D3DMetal's",
         [](const fs::path& looked, const fs::path&) { fs::create_directories(looked); },
         {}},
        {"our link to an earlier data folder's cache, which stays where it is",
         [](const fs::path& looked, const fs::path& old) {
             writeText(old / "shaders.bin", "of the earlier folder");
             fs::create_directories(looked.parent_path());
             fs::create_directory_symlink(old, looked);
         },
         {}},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const auto looked = dir / "cache/d3dm/RelicCardinal.exe";
        const auto kept = dir / "root/shader-cache";
        const auto old = dir / "old-root/shader-cache";
        fs::create_directories(kept.parent_path());
        c.plant(looked, old);
        // Taken after planting and before the call. In the cases that plant no earlier folder,
        // both snapshots describe a path that does not exist and still agree.
        const auto before = treeContents(old);

        keepShaderCache(looked, kept);
        // `read_symlink` throws on anything but a link, so the test must stop here if none was
        // made.
        ASSERT_TRUE(fs::is_symlink(looked)) << c.name;
        EXPECT_EQ(fs::read_symlink(looked), kept) << c.name;
        EXPECT_EQ(treeContents(kept), c.kept) << c.name;
        EXPECT_EQ(treeContents(old), before) << c.name;
        EXPECT_EQ(listFolder(looked.parent_path()), std::vector<std::string>{"RelicCardinal.exe"})
            << c.name << ": no temporary link is left";

        // The game's next start finds it as it was.
        writeText(looked / "new.bin", "compiled later");
        // The second call meets its own link from the first. The file written through that link
        // must still be in the kept folder, not moved or lost.
        keepShaderCache(looked, kept);
        EXPECT_EQ(fs::read_symlink(looked), kept) << c.name;
        EXPECT_EQ(readText(kept / "new.bin"), "compiled later") << c.name;
    }
}

TEST(ShaderCache, WhatIsNotOursIsLeftAsItIs) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& dir, const fs::path& looked, const fs::path& kept)>
            plant;
    };
    const Case cases[] = {
        {"a link to the home folder",
         [](const fs::path& dir, const fs::path& looked, const fs::path&) {
             fs::create_directories(looked.parent_path());
             fs::create_directory_symlink(dir / "home", looked);
         }},
        {"a file", [](const fs::path&, const fs::path& looked,
                      const fs::path&) { writeText(looked, "not a folder"); }},
        {"d3dm itself a link to the home folder",
         [](const fs::path& dir, const fs::path& looked, const fs::path&) {
             fs::create_directories(looked.parent_path().parent_path());
             fs::create_directory_symlink(dir / "home", looked.parent_path());
         }},
        {"a name both places hold",
         [](const fs::path&, const fs::path& looked, const fs::path& kept) {
             // One clashing name holds back the whole folder: `other.bin` clashes with nothing,
             // yet it must stay too, so a half-done move would fail the comparison.
             writeText(looked / "shaders.bin", "D3DMetal's");
             writeText(looked / "other.bin", "other");
             writeText(kept / "shaders.bin", "kept");
         }},
        {"the kept folder a link out of the data folder",
         [](const fs::path& dir, const fs::path& looked, const fs::path& kept) {
             writeText(looked / "shaders.bin", "D3DMetal's");
             fs::create_directory_symlink(dir / "home", kept);
         }},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const auto looked = dir / "cache/d3dm/RelicCardinal.exe";
        const auto kept = dir / "root/shader-cache";
        // Gives the home folder some content, so that following a link into it and moving or
        // removing files would change the tree.
        writeText(dir / "home/.profile", "the user's own");
        fs::create_directories(kept.parent_path());
        c.plant(dir.path(), looked, kept);
        // The kept folder is made before the snapshot so that its creation cannot count as a
        // change. `symlink_status` looks at the entry itself, so a planted link counts as present
        // and is not replaced.
        if (!fs::exists(fs::symlink_status(kept))) fs::create_directory(kept);
        const auto before = treeContents(dir.path());

        const auto logged = loggedBy([&] { keepShaderCache(looked, kept); });
        EXPECT_EQ(treeContents(dir.path()), before) << c.name;
        EXPECT_NE(logged.find("files: the shader cache " + looked.string() + " was left"),
                  std::string::npos)
            << c.name << ": " << logged;
    }
}
