// The game settings and the kept shader cache with the real engine and the stand-in Steam: each
// choice lands in the prefix's registry as the Wine Mac driver reads it, and only there; one made
// while Steam is open waits for Steam's next start; a reset's new prefix gets the choice again;
// D3DMetal's cache folder becomes a link to the data folder's, which a reset leaves alone.
#include "WineCommands.h"

#include <gtest/gtest.h>
#include <map>
#include <sstream>

using namespace testing_support;

namespace {

bool contains(const std::vector<std::string>& names, const std::string& name) {
    return std::ranges::find(names, name) != names.end();
}

// The values of a registry key as the engine's own `reg query` lists them ("name=data").
std::map<std::string, std::string> registryValues(const hollisk::Runtime& runtime,
                                                  const std::string& key) {
    auto env = runtime.environment(false, false);
    env["WINEDLLOVERRIDES"] += ";winemac.drv,winex11.drv,winewayland.drv=d";
    const auto listed =
        runtime.run(runtime.wine(), {"reg", "query", key}, env, std::chrono::seconds(60), {0, 1});
    std::map<std::string, std::string> values;
    std::istringstream lines(listed);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.starts_with("    ")) continue;
        std::istringstream fields(line);
        std::string name, type, data;
        fields >> name >> type >> data;
        values[name] = data;
    }
    runtime.settle();
    return values;
}

const std::string macDriver = "HKCU\\Software\\Wine\\Mac Driver";
const std::string desktop = "HKCU\\Control Panel\\Desktop";

} // namespace

TEST(WineGameSettings, ChoicesReachTheRegistryAndTheShaderCacheStays) {
    const WineCommands commands;
    const auto root = commands.dir() / "root";
    const auto runtime = commands.runtime(root);
    const auto looked = commands.cacheHome() / "d3dm/RelicCardinal.exe";
    // D3DMetal compiled shaders before Vantry kept them: moved in, not lost.
    writeText(looked / "compiled-before.bin", "compiled before");

    writeText(root / "license-accepted", "2027-01-04");
    auto outcome = commands.run(root, "setup");
    ASSERT_EQ(outcome.status, 0) << outcome.out;
    ASSERT_TRUE(fs::is_symlink(looked)) << outcome.err;
    EXPECT_EQ(fs::read_symlink(looked), root / "shader-cache");
    EXPECT_EQ(readText(root / "shader-cache/compiled-before.bin"), "compiled before");
    ASSERT_EQ(commands.run(root, "stop").status, 0);
    EXPECT_EQ(registryValues(runtime, macDriver), (std::map<std::string, std::string>{}));

    // Each choice while no session runs: in the registry at once, exactly.
    const std::map<std::string, std::string> commandKeys = {{"LeftCommandIsCtrl", "y"},
                                                            {"LeftOptionIsAlt", "y"},
                                                            {"RightCommandIsCtrl", "y"},
                                                            {"RightOptionIsAlt", "y"}};
    struct Step {
        const char* action;
        std::map<std::string, std::string> macDriver;
        std::optional<std::string> logPixels;
    };
    const Step steps[] = {
        {"retina-on", {{"RetinaMode", "y"}}, "0xc0"},
        {"command-as-ctrl",
         {{"RetinaMode", "y"},
          {"LeftCommandIsCtrl", "y"},
          {"LeftOptionIsAlt", "y"},
          {"RightCommandIsCtrl", "y"},
          {"RightOptionIsAlt", "y"}},
         "0xc0"},
        {"retina-off", commandKeys, std::nullopt},
        {"command-as-command", {}, std::nullopt},
    };
    for (const auto& step : steps) {
        outcome = commands.run(root, step.action, "tmp-b");
        ASSERT_EQ(outcome.status, 0) << step.action << ": " << outcome.out;
        EXPECT_EQ(outcome.out.find("next start"), std::string::npos) << outcome.out;
        EXPECT_EQ(registryValues(runtime, macDriver), step.macDriver) << step.action;
        const auto pixels = registryValues(runtime, desktop);
        const auto found = pixels.find("LogPixels");
        EXPECT_EQ(found == pixels.end() ? std::nullopt : std::optional(found->second),
                  step.logPixels)
            << step.action;
        EXPECT_FALSE(runtime.running()) << step.action << ": the registry's server ended";
    }

    // Chosen while Steam is open: kept, and given at Steam's next start, not before.
    ASSERT_EQ(commands.run(root, "steam").status, 0);
    ASSERT_TRUE(eventually([&] { return contains(commands.processes(root), "steam.exe"); },
                           std::chrono::seconds(30)));
    outcome = commands.run(root, "retina-on", "tmp-c");
    ASSERT_EQ(outcome.status, 0) << outcome.out;
    EXPECT_NE(outcome.out.find("Steam is open: the settings apply from Steam's next start.\n"),
              std::string::npos)
        << outcome.out;
    outcome = commands.run(root, "check");
    EXPECT_NE(outcome.out.find("Sharper graphics (Retina): on (from Steam's next start)\n"),
              std::string::npos)
        << outcome.out;
    ASSERT_EQ(commands.run(root, "stop").status, 0);
    EXPECT_EQ(registryValues(runtime, macDriver), (std::map<std::string, std::string>{}));
    ASSERT_EQ(commands.run(root, "steam").status, 0);
    ASSERT_EQ(commands.run(root, "stop").status, 0);
    EXPECT_EQ(registryValues(runtime, macDriver),
              (std::map<std::string, std::string>{{"RetinaMode", "y"}}));

    // A reset's new prefix gets the choice again; the kept shaders stay where they are.
    writeText(root / "shader-cache/compiled-later.bin", "compiled later");
    outcome = commands.run(root, "reset");
    ASSERT_EQ(outcome.status, 0) << outcome.out;
    ASSERT_EQ(commands.run(root, "stop").status, 0);
    EXPECT_EQ(registryValues(runtime, macDriver),
              (std::map<std::string, std::string>{{"RetinaMode", "y"}}));
    ASSERT_EQ(commands.run(root, "steam").status, 0);
    EXPECT_EQ(fs::read_symlink(looked), root / "shader-cache");
    EXPECT_EQ(readText(looked / "compiled-before.bin"), "compiled before");
    EXPECT_EQ(readText(looked / "compiled-later.bin"), "compiled later");
    EXPECT_EQ(commands.run(root, "stop").status, 0);
}
