/*
 * Checks how Runtime turns a data root, a resources folder and a Host into the paths the program
 * uses, and how it picks the engine folder from a small JSON file. Many tests only compare paths
 * and need nothing on disk. The engine tests write the selection after the Runtime is built,
 * because engine() has to read it at the time of the call. The last two cover the helpers that
 * test for a path and create folders, including links and files in the way.
 */
#include "Core/Runtime.h"

#include "Core/Files.h"
#include "TestSupport.h"

#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace hollisk;
using namespace testing_support;

TEST(Runtime, RootIsStandardisedTextually) {
    TempDir dir;
    fs::create_directories(dir / "real");
    // The link has a real target, so resolving it would turn link/z into real/z and the case "link
    // kept as written" would fail.
    fs::create_directory_symlink(dir / "real", dir / "link");
    const auto base = dir.path();
    struct Case {
        const char* name;
        fs::path given;
        fs::path expected;
    };
    // The dots are removed from the text alone: x/../y becomes y although x was never created. A
    // trailing slash goes too, except for "/", which has nothing else left.
    const Case cases[] = {
        {"plain", base / "y", base / "y"},
        {"dot dot", base / "x/../y", base / "y"},
        {"dot inside", base / "./y/.", base / "y"},
        {"trailing slash", base / "y/", base / "y"},
        {"link kept as written", base / "link/z", base / "link/z"},
        {"root itself", "/", "/"},
    };
    for (const auto& c : cases) {
        const Runtime runtime(c.given, base, GameProfile::aoeIV(), testHost(base));
        EXPECT_EQ(runtime.root(), c.expected) << c.name;
    }
}

TEST(Runtime, RelativeRootIsTakenFromTheWorkingFolder) {
    // The path is made absolute and then tidied: a/../b gives the working folder followed by b,
    // and neither a nor b has to exist.
    const Runtime runtime(fs::path("a/../b"), fs::path("/r"), GameProfile::aoeIV(), testHost("/t"));
    EXPECT_EQ(runtime.root(), fs::current_path() / "b");
}

TEST(Runtime, DefaultsComeFromTheHost) {
    const Host host = testHost("/t");
    // With both folders left out, the root comes from the host's data folder plus the game's own
    // subfolder, and the resources from the application bundle.
    const Runtime runtime(std::nullopt, std::nullopt, GameProfile::aoeIV(), host);
    EXPECT_EQ(runtime.root(), fs::path("/t/data/Hollisk/Games/aoe4"));
    EXPECT_EQ(runtime.resources(), fs::path("/t/Vantry.app/Contents/Resources"));
    EXPECT_EQ(host.helpers(), fs::path("/t/Vantry.app/Contents/Helpers"));
    EXPECT_EQ(host.updateLeaseFile(), fs::path("/t/data/Hollisk/update-session.lock"));
}

TEST(Runtime, DerivedLocations) {
    // These folders need not exist. With no selection file to read, the engine folder has its
    // plain name, and wine and the server are found below it.
    const Runtime runtime(fs::path("/d"), fs::path("/r"), GameProfile::aoeIV(), testHost("/t"));
    const std::string steamFolder = "/d/prefix/drive_c/Program Files (x86)/Steam";
    EXPECT_EQ(runtime.engine(), fs::path("/d/engine"));
    EXPECT_EQ(runtime.wine(), fs::path("/d/engine/bin/wine"));
    EXPECT_EQ(runtime.server(), fs::path("/d/engine/bin/wineserver"));
    EXPECT_EQ(runtime.prefix(), fs::path("/d/prefix"));
    EXPECT_EQ(runtime.frameworks(), fs::path("/d/deps/Frameworks"));
    EXPECT_EQ(runtime.renderer(), fs::path("/d/deps/Frameworks/renderer/d3dmetal"));
    EXPECT_EQ(runtime.steam(), fs::path(steamFolder + "/steam.exe"));
    EXPECT_EQ(runtime.game(),
              fs::path(steamFolder + "/steamapps/common/Age of Empires IV/RelicCardinal.exe"));
    EXPECT_EQ(runtime.engineSelectionFile(), fs::path("/d/engine-selection.json"));
}

TEST(Runtime, EngineFollowsTheSelection) {
    struct Case {
        const char* name;
        std::optional<std::string> file; // none: no selection file
        const char* engine;
    };
    // The value of "current" becomes part of a folder name, so 8-0-1 gives engine-8-0-1, while a
    // value with dots or slashes is refused: ../../x would lead out of the data root. A refused,
    // empty, missing or non-string value falls back to plain "engine" and raises no error. Other
    // keys do not change the result.
    const Case cases[] = {
        {"no selection", std::nullopt, "engine"},
        {"current only", R"({"current":"8-0-1"})", "engine-8-0-1"},
        {"single digit", R"({"current":"7"})", "engine-7"},
        {"previous and unknown keys", R"({"current":"9","previous":"engine","x":[1]})", "engine-9"},
        {"null previous", R"({"current":"9","previous":null})", "engine-9"},
        {"unsafe current", R"({"current":"../../x"})", "engine"},
        {"dot in current", R"({"current":"8.0"})", "engine"},
        {"empty current", R"({"current":""})", "engine"},
        {"current not a string", R"({"current":8})", "engine"},
        {"no current", R"({"previous":"engine"})", "engine"},
        {"not JSON", "engine-9", "engine"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const Runtime runtime(dir.path(), dir.path(), GameProfile::aoeIV(), testHost(dir.path()));
        // Written after the Runtime was constructed, so a selection cached by the constructor
        // would fail here.
        if (c.file) writeText(runtime.engineSelectionFile(), *c.file);
        EXPECT_EQ(runtime.engine(), dir / c.engine) << c.name;
        EXPECT_EQ(runtime.wine(), dir / c.engine / "bin/wine") << c.name;
    }
    // A FIFO in the selection's place is no selection, and never waited on.
    TempDir dir;
    const Runtime runtime(dir.path(), dir.path(), GameProfile::aoeIV(), testHost(dir.path()));
    // Opening a FIFO for reading normally blocks until a writer appears, which would freeze a
    // reader that opened it like a plain file.
    ASSERT_EQ(::mkfifo(runtime.engineSelectionFile().c_str(), 0600), 0);
    // Runs on its own thread so that a blocked reader shows up as a timeout instead of hanging the
    // whole test program.
    auto engine = std::async(std::launch::async, [&] { return runtime.engine(); });
    if (engine.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        ADD_FAILURE() << "the selection's reader waits on a FIFO";
        // Meant to give the blocked reader a writer and so release it; otherwise get() below would
        // wait for ever, as would the destructor of a future made by std::async.
        writeText(runtime.engineSelectionFile(), "");
    }
    EXPECT_EQ(engine.get(), dir / "engine");
}

// The answer is about the link's target, so a link to nothing counts as missing although the link
// itself is there.
TEST(Runtime, ExistsFollowsLinks) {
    TempDir dir;
    writeText(dir / "file", "x");
    fs::create_directory(dir / "folder");
    fs::create_symlink(dir / "file", dir / "good-link");
    fs::create_symlink(dir / "nowhere", dir / "dangling-link");
    EXPECT_TRUE(Runtime::exists(dir / "file"));
    EXPECT_TRUE(Runtime::exists(dir / "folder"));
    EXPECT_TRUE(Runtime::exists(dir / "good-link"));
    EXPECT_FALSE(Runtime::exists(dir / "dangling-link"));
    EXPECT_FALSE(Runtime::exists(dir / "missing"));
}

TEST(Runtime, CreateFolderAndParentsKeepsWhatIsThereAndRefusesAFileInTheWay) {
    TempDir dir;
    createFolderAndParents(dir / "a/b/c");
    EXPECT_TRUE(fs::is_directory(dir / "a/b/c"));
    writeText(dir / "a/b/c/keep", "x");
    // A second call on an existing folder must succeed and leave its contents alone.
    createFolderAndParents(dir / "a/b/c");
    EXPECT_EQ(readText(dir / "a/b/c/keep"), "x");

    writeText(dir / "file", "x");
    // A file can be in the way as the last part of the path or as one of its parents; both must
    // throw, and the file must keep its text.
    EXPECT_THROW(createFolderAndParents(dir / "file"), fs::filesystem_error);
    EXPECT_THROW(createFolderAndParents(dir / "file/below"), fs::filesystem_error);
    EXPECT_EQ(readText(dir / "file"), "x");
}
