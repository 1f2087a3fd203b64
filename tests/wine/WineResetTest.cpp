// "reset" with the real engine and the stand-in Steam from the local HTTPS server, after a setup
// whose registry and Steam client were damaged: the game, its manifest, a save and the sign-in
// come back byte for byte; Windows and Steam are new.
#include "Core/Digest.h"
#include "Core/LibrarySnapshot.h"
#include "Core/ResetJournal.h"
#include "WineCommands.h"

#include <gtest/gtest.h>
#include <random>

using namespace testing_support;

namespace {

bool contains(const std::vector<std::string>& names, const std::string& name) {
    return std::ranges::find(names, name) != names.end();
}

// Whether `lines` appear in `text` in this order, each a whole line.
bool inOrder(const std::string& text, const std::vector<std::string>& lines) {
    size_t at = 0;
    for (const auto& line : lines) {
        at = ("\n" + text).find("\n" + line + "\n", at);
        if (at == std::string::npos) return false;
        at += line.size();
    }
    return true;
}

} // namespace

TEST(WineReset, KeepsTheGameSavesAndSignInAndRebuildsWindowsAndSteam) {
    const WineCommands commands;
    const auto root = commands.dir() / "root";
    const auto runtime = commands.runtime(root);
    writeText(root / "license-accepted", "2026-12-13");
    auto outcome = commands.run(root, "setup");
    ASSERT_EQ(outcome.status, 0) << outcome.out;
    ASSERT_TRUE(eventually([&] { return contains(commands.processes(root), "steam.exe"); },
                           std::chrono::seconds(30)));
    outcome = commands.run(root, "stop", "tmp-b");
    ASSERT_EQ(outcome.status, 0) << outcome.out;

    // What the player has by now: the game, its manifest, a save, the sign-in.
    const std::string steam(hollisk::ResetJournal::steamFolder);
    const std::string user = "drive_c/users/vantry-test";
    ASSERT_TRUE(fs::is_directory(runtime.prefix() / user / "AppData")) << "Wine makes the profile";
    std::string game(3 << 20, '\0');
    std::mt19937 random(7);
    for (auto& byte : game)
        byte = static_cast<char>(random());
    const std::map<std::string, std::string> planted = {
        {steam + "/steamapps/common/Age of Empires IV/RelicCardinal.exe", game},
        {steam + "/steamapps/appmanifest_1466860.acf",
         "\"AppState\"\n{\n\t\"appid\"\t\t\"1466860\"\n\t\"StateFlags\"\t\t\"4\"\n}\n"},
        {user + "/Documents/My Games/Age of Empires IV/Savegames/campaign.aoe4save", "a save"},
        {user + "/AppData/Local/Age of Empires IV/settings.ini", "volume=3"},
        {steam + "/config/loginusers.vdf", "\"users\"\n{\n\t\"76561190000000001\"\n\t{\n\t}\n}\n"},
        {steam + "/userdata/40000001/config/localconfig.vdf", "account settings"},
    };
    for (const auto& [item, content] : planted)
        writeText(runtime.prefix() / item, content);
    writeText(root / "steam-sign-in-confirmed", "");
    ASSERT_EQ(hollisk::LibrarySnapshot::inspect(runtime).stage, hollisk::GameStage::ready);

    // Damaged: the registry cut to nothing, the Steam client broken, a stale part of it.
    const auto registry = runtime.prefix() / "system.reg";
    const auto registrySize = fs::file_size(registry);
    fs::resize_file(registry, 0);
    writeText(runtime.steam(), "not a program any more");
    writeText(runtime.prefix() / steam / "package/steam_client_win64.manifest", "stale");

    outcome = commands.run(root, "reset", "tmp-c");
    ASSERT_EQ(outcome.status, 0) << outcome.out;
    EXPECT_TRUE(inOrder(outcome.out,
                        {"Keeping your game and saves…", "Reinstalling Windows and Steam…",
                         "The independent runtime is ready.",
                         "Downloading the official Windows Steam installer…",
                         "Putting your game and saves back…",
                         "Steam launch requested. Initial client updates can take a few minutes."}))
        << outcome.out;
    EXPECT_TRUE(outcome.out.ends_with(
        "Windows and Steam were reset, keeping the installed games and downloads (steamapps), "
        "Steam's account settings (userdata), the Steam sign-in and the Windows documents, saved "
        "games and application data.\n"))
        << outcome.out;

    for (const auto& [item, content] : planted)
        EXPECT_TRUE(readText(runtime.prefix() / item) == content) << item << " changed";
    // Windows anew: Wine wrote a whole registry again.
    const auto rebuilt = readText(registry);
    EXPECT_TRUE(rebuilt.starts_with("WINE REGISTRY Version 2\n"));
    EXPECT_GT(rebuilt.size(), registrySize / 2);
    EXPECT_NE(rebuilt.find("[Software\\\\Microsoft\\\\Windows NT\\\\CurrentVersion]"),
              std::string::npos);
    // Steam anew: the verified installer's own client, nothing of the old one.
    EXPECT_EQ(hollisk::digest(runtime.steam()), hollisk::digest(root / "downloads/SteamSetup.exe"));
    EXPECT_FALSE(fs::exists(runtime.prefix() / steam / "package"));
    EXPECT_FALSE(fs::exists(runtime.resetJournal()));
    for (const auto& name : listFolder(root)) {
        EXPECT_FALSE(name.starts_with("reset-kept-")) << name;
        EXPECT_EQ(name.find("-staging-"), std::string::npos) << name;
    }
    EXPECT_EQ(hollisk::LibrarySnapshot::inspect(runtime).stage, hollisk::GameStage::ready);

    // Steam was opened once everything was back.
    ASSERT_TRUE(eventually([&] { return contains(commands.processes(root), "steam.exe"); },
                           std::chrono::seconds(30)));
    EXPECT_TRUE(eventually(
        [&] {
            return readText(root / "logs/steam-session.log").find("fake steam client running") !=
                   std::string::npos;
        },
        std::chrono::seconds(10)));
    outcome = commands.run(root, "stop", "tmp-a");
    EXPECT_EQ(outcome.status, 0) << outcome.out;
}
