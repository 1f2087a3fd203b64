// A switch-over killed at any instant leaves the game on its previous engine or on a complete,
// verified new one, and the next attempt finishes the switch.
#include "Core/Digest.h"
#include "Core/EngineSelection.h"
#include "Core/Files.h"
#include "FakeEngine.h"

#include <array>
#include <csignal>
#include <gtest/gtest.h>
#include <random>
#include <thread>

using namespace hollisk;
using namespace testing_support;

namespace {

// Compares in one direction only: each file in the manifest must exist with its digest, while
// extra files in the folder go unnoticed. The existence check comes first because digest throws on
// a missing file.
bool completeEngine(const fs::path& folder, const EngineManifest& manifest) {
    for (const auto& [file, sha] : manifest.files) {
        if (!fs::exists(folder / file) || digest(folder / file) != sha) return false;
    }
    return true;
}

// Sets up a selected older engine. The selection holds the bare version "old", while the folder
// carries the prefix, engine-old.
void installPrevious(const fs::path& root) {
    writeScript(root / "engine-old/bin/wine", "echo wine-old");
    writeScript(root / "engine-old/bin/wineserver", "exit 0");
    writeText(root / "engine-selection.json", R"({"current":"old"})");
}

} // namespace

TEST(EngineCrash, KilledAtRandomInstantsNeverLeavesAHalfSwitchedEngine) {
    TempDir dir;
    // Enough files that a switch-over takes a while to kill in the middle of.
    const FakeEngine shipped(dir / "resources", 300, 32 * 1024);

    // How long one undisturbed switch takes here, so kill instants span all of it.
    installPrevious(dir / "calibration");
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(runProgram(engineSwitchProgram(), {shipped.resources, dir / "calibration"}).status,
              0);
    const auto full = std::chrono::steady_clock::now() - start;

    const unsigned seed = std::random_device{}();
    std::printf("seed %u, one switch-over %.0f ms\n", seed,
                std::chrono::duration<double, std::milli>(full).count());
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> instant(0.0, 1.2);

    // Killed before the engine was moved into place, after it, and after the switch.
    std::array<int, 3> outcomes{};
    for (int trial = 0; trial < 30; ++trial) {
        SCOPED_TRACE("seed " + std::to_string(seed) + ", trial " + std::to_string(trial));
        const auto root = dir / ("root-" + std::to_string(trial));
        installPrevious(root);
        {
            Background command(engineSwitchProgram(), {shipped.resources.string(), root.string()});
            std::this_thread::sleep_for(
                std::chrono::duration_cast<std::chrono::microseconds>(full * instant(random)));
            ::kill(command.pid(), SIGKILL);
            command.wait();
        }

        const auto selection = EngineSelection::read(root / "engine-selection.json");
        ASSERT_TRUE(selection) << "the selection is always whole";
        if (selection->current != "old") {
            EXPECT_EQ(selection->current, "9-9");
            EXPECT_EQ(selection->previous, "engine-old");
            EXPECT_TRUE(completeEngine(root / "engine-9-9", shipped.manifest));
        }
        if (fs::exists(root / "engine-9-9")) {
            EXPECT_TRUE(completeEngine(root / "engine-9-9", shipped.manifest))
                << "a versioned engine only ever appears complete";
        }
        ++outcomes[selection->current == "old" ? (fs::exists(root / "engine-9-9") ? 1 : 0) : 2];
        for (const auto& name : listFolder(root)) {
            const bool expected = name == "engine-old" || name == "engine-9-9" ||
                                  name == "engine-selection.json" || name == "logs" ||
                                  isAtomicWriteTemporary(name, "engine-selection.json") ||
                                  name.starts_with("engine-staging-");
            EXPECT_TRUE(expected) << name;
        }

        const auto next = runProgram(engineSwitchProgram(), {shipped.resources, root});
        EXPECT_EQ(next.status, 0) << next.out;
        EXPECT_EQ(EngineSelection::read(root / "engine-selection.json")->current, "9-9");
        EXPECT_TRUE(completeEngine(root / "engine-9-9", shipped.manifest));
        for (const auto& name : listFolder(root))
            EXPECT_FALSE(isAtomicWriteTemporary(name, "engine-selection.json")) << name;
        fs::remove_all(root);
    }
    std::printf("killed before the move %d, between move and switch %d, after the switch %d\n",
                outcomes[0], outcomes[1], outcomes[2]);
}
