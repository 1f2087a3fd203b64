/*
 * Checks the environment that Runtime builds for Wine: values derived from the data root and the
 * selected engine, inherited variables dropped or kept, and the private temporary folder. Tests
 * set the caller's variables through ScopedEnvironment, build a Runtime on a test host and inspect
 * the returned map or the thrown failure. Building the map also touches the disk, since it creates
 * the temporary folder or refuses an unsuitable one. The last test covers the host's cache folder
 * outside macOS.
 */
#include "Core/Failure.h"
#include "Core/Runtime.h"
#include "TestSupport.h"

#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace hollisk;
using namespace testing_support;

namespace {

// These 16 names are expected in every environment, and the three below only in an optimized one.
// The counts 16 and 19 in a later test rest on these sets, so a new variable means changing both.
const std::set<std::string> fixedNames = {"WINEPREFIX",
                                          "WINESERVER",
                                          "WINELOADER",
                                          "WINEDEBUG",
                                          "WINEDLLPATH",
                                          "ROSETTA_ADVERTISE_AVX",
                                          "WINEMSYNC",
                                          "WINEESYNC",
                                          "MTL_HUD_ENABLED",
                                          "D3DM_ENABLE_METALFX",
                                          "MVK_CONFIG_LOG_LEVEL",
                                          "DYLD_FALLBACK_LIBRARY_PATH",
                                          "GST_PLUGIN_PATH",
                                          "GST_REGISTRY",
                                          "WINEDLLOVERRIDES",
                                          "HARBEN_STEAM_SINGLEPROCESS"};
const std::set<std::string> optimizationNames = {"HARBEN_SOFTFAULT_GAME", "HARBEN_CODE_CACHE_GAME",
                                                 "HARBEN_SIDECAR_PATH"};

// Leaves out whatever else was inherited, such as PATH, so the size of the result does not depend
// on the machine running the tests.
std::set<std::string> programVariables(const Environment& environment) {
    std::set<std::string> names;
    for (const auto& [name, value] : environment)
        if (fixedNames.contains(name) || optimizationNames.contains(name)) names.insert(name);
    return names;
}

} // namespace

TEST(Environment, FixedValuesFollowTheSelectedEngine) {
    TempDir dir;
    const Runtime runtime(dir / "root", dir / "res", GameProfile::aoeIV(), testHost(dir.path()));
    // Only the selection is written; no engine-9-1 folder exists. The paths below therefore follow
    // from the recorded version alone.
    writeText(runtime.engineSelectionFile(), R"({"current":"9-1"})");
    const auto env = runtime.environment(true, true);
    const std::string root = (dir / "root").string();
    const std::string frameworks = root + "/deps/Frameworks";
    // Order matters in the path lists, as they are searched from left to right: the renderer's
    // folder comes before the engine's own libraries.
    const std::map<std::string, std::string> expected = {
        {"WINEPREFIX", root + "/prefix"},
        {"WINESERVER", root + "/engine-9-1/bin/wineserver"},
        {"WINELOADER", root + "/engine-9-1/bin/wine"},
        {"WINEDEBUG", "-all"},
        {"WINEDLLPATH", frameworks + "/renderer/d3dmetal/wine:" + root + "/engine-9-1/lib/wine"},
        {"ROSETTA_ADVERTISE_AVX", "1"},
        {"WINEMSYNC", "1"},
        {"WINEESYNC", "0"},
        {"MTL_HUD_ENABLED", "1"},
        {"D3DM_ENABLE_METALFX", "0"},
        {"MVK_CONFIG_LOG_LEVEL", "1"},
        {"DYLD_FALLBACK_LIBRARY_PATH",
         frameworks + ":" + frameworks + "/GStreamer.framework/Versions/1.0/lib:/usr/lib"},
        {"GST_PLUGIN_PATH", frameworks + "/GStreamer.framework/Versions/1.0/lib/gstreamer-1.0"},
        {"GST_REGISTRY", root + "/gstreamer-registry.bin"},
        {"WINEDLLOVERRIDES", "winemenubuilder.exe=;mscoree,mshtml=;gameoverlayrenderer,"
                             "gameoverlayrenderer64=;dxgi,d3d11,d3d12,atidxx64=n,b;nvapi64,nvngx="},
        {"HARBEN_STEAM_SINGLEPROCESS", "1"},
        {"HARBEN_SOFTFAULT_GAME", "1"},
        {"HARBEN_CODE_CACHE_GAME", "1"},
        {"HARBEN_SIDECAR_PATH", (dir / "Vantry.app/Contents/Helpers/Brevane").string()},
    };
    // Only the listed names are compared, so further variables go unnoticed here; a missing one
    // makes at() throw and fails the test.
    for (const auto& [name, value] : expected)
        EXPECT_EQ(env.at(name), value) << name;
    EXPECT_EQ(runtime.environment(false, true).at("MTL_HUD_ENABLED"), "0");
}

// The optimization variables need both the request and a profile that allows it. With either one
// absent the count stays at 16.
TEST(Environment, OptimizationVariablesOnlyForTheValidatedGame) {
    TempDir dir;
    GameProfile plain = GameProfile::aoeIV();
    plain.optimization = "none";
    struct Case {
        const char* name;
        GameProfile profile;
        bool optimized;
        size_t count;
    };
    const Case cases[] = {
        {"validated game, optimized", GameProfile::aoeIV(), true, 19},
        {"validated game, not optimized", GameProfile::aoeIV(), false, 16},
        {"plain game, optimized", plain, true, 16},
    };
    // Set so that a missing variable proves removal: without this, the check for 16 would also
    // pass if the caller's value were simply handed through.
    ScopedEnvironment inherited({{"HARBEN_SIDECAR_PATH", "/evil"}});
    for (const auto& c : cases) {
        const Runtime runtime(dir / "root", dir.path(), c.profile, testHost(dir.path()));
        const auto env = runtime.environment(false, c.optimized);
        EXPECT_EQ(programVariables(env).size(), c.count) << c.name;
        if (c.count == 16) {
            EXPECT_FALSE(env.contains("HARBEN_SIDECAR_PATH")) << c.name;
        }
        EXPECT_EQ(env.at("MTL_HUD_ENABLED"), "0") << c.name;
    }
}

// Shows both ways an inherited value loses: its prefix is filtered, or the program sets the same
// name itself. The kept names mark the limits, as dyld_lower shows that case counts, while WINE
// shows that the bare prefix goes too.
TEST(Environment, InheritedVariablesAreFilteredByPrefix) {
    ScopedEnvironment inherited({
        {"WINEDEBUG", "+all"},
        {"WINEARCH", "win32"},
        {"WINEPATH", "C:\\x"},
        {"CX_ROOT", "/cx"},
        {"DYLD_INSERT_LIBRARIES", "x"},
        {"ROSETTA_DEBUG", "1"},
        {"MTL_DEBUG_LAYER", "1"},
        {"D3DM_X", "1"},
        {"GST_DEBUG", "5"},
        {"HARBEN_OTHER", "1"},
        {"AOE_SOFTFAULT_X", "1"},
        {"X87_MODE", "1"},
        {"MVK_CONFIG_LOG_LEVEL", "4"},
        {"MVK_OTHER", "kept"},
        {"dyld_lower", "kept"},
        {"VANTRY_TEST_KEPT", "kept"},
        {"WINE", "bare"},
    });
    TempDir dir;
    const Runtime runtime(dir / "root", dir.path(), GameProfile::aoeIV(), testHost(dir.path()));
    const auto env = runtime.environment(false, false);
    for (const char* gone : {"WINEARCH", "WINEPATH", "CX_ROOT", "DYLD_INSERT_LIBRARIES",
                             "ROSETTA_DEBUG", "MTL_DEBUG_LAYER", "D3DM_X", "GST_DEBUG",
                             "HARBEN_OTHER", "AOE_SOFTFAULT_X", "X87_MODE", "WINE"})
        EXPECT_FALSE(env.contains(gone)) << gone;
    EXPECT_EQ(env.at("WINEDEBUG"), "-all");
    // The caller's 4 is overwritten, not filtered: MVK_OTHER shares the prefix and is kept.
    EXPECT_EQ(env.at("MVK_CONFIG_LOG_LEVEL"), "1");
    EXPECT_EQ(env.at("MVK_OTHER"), "kept");
    EXPECT_EQ(env.at("dyld_lower"), "kept");
    EXPECT_EQ(env.at("VANTRY_TEST_KEPT"), "kept");
    EXPECT_EQ(env.at("PATH"), std::getenv("PATH"));
}

TEST(Environment, OneTemporaryFolderWhateverTheCallersOwn) {
    // The engine finds a prefix's running server through TMPDIR: a command started from another
    // shell must use the same one, or it cannot see (nor stop) the session.
    TempDir dir;
    Host host = testHost(dir.path());
    host.wineTemporary = dir / "wine-tmp";
    const Runtime runtime(dir / "root", dir.path(), GameProfile::aoeIV(), host);
    for (const char* callers : {"/tmp/one-shell", "/tmp/another"}) {
        const ScopedEnvironment inherited({{"TMPDIR", callers}});
        EXPECT_EQ(runtime.environment(false, true).at("TMPDIR"), host.wineTemporary.string());
    }
    // Nothing in the test made this folder, so building the environment created it, open to its
    // owner only. The second pass then had to accept the folder left by the first.
    EXPECT_EQ(fs::status(host.wineTemporary).permissions(), fs::perms::owner_all);
}

// Each case prepares something at the folder's path, or nothing, and then builds an environment.
// An empty failure text means the folder was accepted.
TEST(Environment, TheTemporaryFolderMustBeOursAlone) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        bool accepted;
        // What the user is told to do: remove it themselves, or ask its owner.
        std::string advice = " that Vantry keeps Wine's temporary files in is not a private "
                             "folder. Remove it, then try again.";
    };
    const std::string askOwner = " that Vantry keeps Wine's temporary files in belongs to nobody. "
                                 "Ask nobody or an administrator to remove it, then try again.";
    const Case cases[] = {
        {"created when missing", [](const fs::path&) {}, true},
        {"ours and private",
         [](const fs::path& f) {
             fs::create_directory(f);
             // Set explicitly because the mode from create_directory depends on the umask of the
             // process.
             fs::permissions(f, fs::perms::owner_all);
         },
         true},
        {"open to others",
         [](const fs::path& f) {
             fs::create_directory(f);
             fs::permissions(f, fs::perms::all);
         },
         false},
        {"a link to a private folder",
         [](const fs::path& f) {
             // The target would be accepted by itself, so the refusal shows that the link is
             // judged and not what it leads to.
             fs::create_directory(f.string() + "-real");
             fs::permissions(f.string() + "-real", fs::perms::owner_all);
             fs::create_directory_symlink(f.string() + "-real", f);
         },
         false},
        {"a file", [](const fs::path& f) { writeText(f, "x"); }, false},
        {"another user's",
         [](const fs::path& f) {
             fs::create_directory(f);
             fs::permissions(f, fs::perms::owner_all);
             // Giving a folder away needs root. If that fails, the folder is removed again, and
             // the loop below takes its absence as a sign to skip the case.
             if (::chown(f.c_str(), 65534, ::getegid()) != 0) fs::remove(f);
         },
         false, askOwner},
        {"another user's link, which only they can remove from a shared folder",
         [](const fs::path& f) {
             fs::create_directory_symlink("/nonexistent", f);
             // lchown changes the owner of the link itself, whereas chown would follow it to a
             // target that does not exist.
             if (::lchown(f.c_str(), 65534, ::getegid()) != 0) fs::remove(f);
         },
         false, askOwner},
    };
    for (const auto& c : cases) {
        TempDir dir;
        Host host = testHost(dir.path());
        host.wineTemporary = dir / "wine-tmp";
        c.make(host.wineTemporary);
        // symlink_status does not follow links, so the dangling link above counts as present.
        // Accepted cases are exempt from the skip because one of them starts with no folder on
        // purpose.
        if (!c.accepted && !fs::exists(fs::symlink_status(host.wineTemporary))) {
            GTEST_LOG_(INFO) << c.name << ": cannot be set up without root";
            continue;
        }
        const Runtime runtime(dir / "root", dir.path(), GameProfile::aoeIV(), host);
        std::string failure;
        try {
            runtime.environment(false, true);
        } catch (const std::exception& error) {
            failure = error.what();
        }
        EXPECT_EQ(failure.empty(), c.accepted) << c.name << ": " << failure;
        if (!c.accepted) {
            EXPECT_EQ(failure, "The folder " + host.wineTemporary.string() + c.advice) << c.name;
        }
    }
}

TEST(Environment, ADataRootWithAColonIsRefused) {
    // Any ":" in the data root would split WINEDLLPATH and the library path lists.
    TempDir dir;
    const Runtime runtime(dir / "games:aoe4", dir.path(), GameProfile::aoeIV(),
                          testHost(dir.path()));
    try {
        // The constructor accepts such a root; the refusal comes only when the environment is
        // built. FAIL is needed because a call that returned normally would otherwise pass.
        runtime.environment();
        FAIL() << "built an environment whose path lists split the data root";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.description(),
                  "Vantry can't use the data folder " + (dir / "games:aoe4").string() +
                      ": Wine reads the \":\" in its path as a separator. Choose a folder "
                      "without \":\" in its path.");
    }
}

#if !defined(__APPLE__)
// The user's cache folder follows XDG: an absolute $XDG_CACHE_HOME, else ~/.cache (macOS asks
// the system, whatever the environment says).
TEST(Environment, TheUserCacheFolderFollowsXdg) {
    TempDir dir;
    const Host host = testHost(dir.path());
    // A relative value is ignored rather than resolved against the working folder:
    // "relative/cache" gives .cache under host.home.
    const struct {
        std::string variable;
        fs::path folder;
    } cases[] = {{"", host.home / ".cache"},
                 {"relative/cache", host.home / ".cache"},
                 {(dir / "cache").string(), dir / "cache"}};
    for (const auto& c : cases) {
        const ScopedEnvironment inherited({{"XDG_CACHE_HOME", c.variable}});
        EXPECT_EQ(host.userCacheFolder(), c.folder) << "XDG_CACHE_HOME=" << c.variable;
    }
}
#endif
