// What the window says of an update of the installed game, from Steam's application manifest.
#include "Core/GameUpdate.h"

#include "Core/LibrarySnapshot.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

using namespace hollisk;

namespace {

// A manifest as Steam writes it, with the given keys after "appid".
std::string acf(const std::string& keys) {
    // The keys are pasted in unchanged, so each must be a full line ending in a newline, as key()
    // returns it.
    return "\"AppState\"\n{\n\t\"appid\"\t\t\"1466860\"\n" + keys + "}\n";
}
// Amounts and flags are passed as text too, because the manifest quotes every value. Nothing is
// escaped: a quote inside the value would end it early.
std::string key(const char* name, const char* value) {
    return std::string("\t\"") + name + "\"\t\t\"" + value + "\"\n";
}

} // namespace

// Each manifest goes through fromManifest once, and the stage, the notice and the fraction are all
// checked on that one snapshot, since a window shows them together and they must agree.
TEST(GameUpdate, ManifestsToTheNotice) {
    using S = GameStage;
    struct Case {
        const char* name;
        std::string manifest;
        // Whether the executable is on disk outweighs the flags: StateFlags 6 gives ready and a
        // waiting notice when it exists, but install and no notice when it is gone.
        bool gameExists;
        S stage;
        std::string notice;
        // None means that no share may be given, even if the manifest has amounts: the paused case
        // holds 10 of 100 bytes and still expects none.
        std::optional<double> fraction;
    };
    // The installed build of the update cases. A target equal to it leaves nothing waiting, while
    // a target of 15290111 counts as a waiting update even though StateFlags is only 4.
    const std::string build = key("buildid", "15046223");
    // StateFlags is a bit field written in decimal, so one value carries several states: 6 is 4 +
    // 2, 1542 is 1024 + 512 + 4 + 2, and 2097158 is 2097152 + 6. Sizes in the notices use decimal
    // units, so 1200000000 bytes read as 1.2 GB, and 500000000 of 2000000000 staged bytes give the
    // fraction 0.25.
    const Case cases[] = {
        {"validated build, nothing pending",
         acf(key("StateFlags", "4") + build + key("TargetBuildID", "15046223")), true, S::ready, "",
         std::nullopt},
        {"pending, nothing to download yet (was install before)",
         acf(key("StateFlags", "6") + build), true, S::ready,
         "An update of Age of Empires IV is waiting in Steam. Steam downloads it when you choose "
         "Play, before the game starts.",
         std::nullopt},
        {"other build named as the target",
         acf(key("StateFlags", "4") + build + key("TargetBuildID", "15290111")), true, S::ready,
         "An update of Age of Empires IV is waiting in Steam. Steam downloads it when you choose "
         "Play, before the game starts.",
         std::nullopt},
        {"downloading",
         acf(key("StateFlags", "1048582") + build + key("BytesDownloaded", "1200000000") +
             key("BytesToDownload", "3400000000")),
         true, S::downloading,
         "Steam is downloading an update of Age of Empires IV: 1.2 GB of 3.4 GB.", 1.2 / 3.4},
        {"staging",
         acf(key("StateFlags", "2097158") + build + key("BytesToDownload", "0") +
             key("BytesStaged", "500000000") + key("BytesToStage", "2000000000")),
         true, S::ready, "Steam is applying an update of Age of Empires IV: 500.0 MB of 2.0 GB.",
         0.25},
        {"committing, no amounts", acf(key("StateFlags", "4194310") + build), true, S::ready,
         "Steam is applying an update of Age of Empires IV.", std::nullopt},
        {"paused",
         acf(key("StateFlags", "1542") + build + key("BytesDownloaded", "10") +
             key("BytesToDownload", "100")),
         true, S::downloading,
         "The update of Age of Empires IV is paused in Steam. Resume it in Steam's Downloads "
         "page; the game starts once it is done.",
         std::nullopt},
        {"failed", acf(key("StateFlags", "6") + build + key("UpdateResult", "6")), true, S::ready,
         "Steam could not update Age of Empires IV (error 6). Open Steam's Downloads page to try "
         "again.",
         std::nullopt},
        {"a failure Steam has put behind it",
         acf(key("StateFlags", "4") + build + key("UpdateResult", "6")), true, S::ready, "",
         std::nullopt},
        {"first installation is no update",
         acf(key("StateFlags", "1026") + key("buildid", "0") + key("BytesDownloaded", "25") +
             key("BytesToDownload", "100")),
         false, S::downloading, "", std::nullopt},
        {"game executable gone", acf(key("StateFlags", "6") + build), false, S::install, "",
         std::nullopt},
    };
    for (const auto& c : cases) {
        const auto snapshot = LibrarySnapshot::fromManifest(c.manifest, c.gameExists, true);
        EXPECT_EQ(rawValue(snapshot.stage), rawValue(c.stage)) << c.name;
        EXPECT_EQ(snapshot.update.notice("Age of Empires IV"), c.notice) << c.name;
        EXPECT_EQ(snapshot.update.fraction().has_value(), c.fraction.has_value()) << c.name;
        // A fraction missing on one side has already failed the check above; this guard keeps the
        // test from dereferencing an empty optional.
        if (c.fraction && snapshot.update.fraction()) {
            // The expected 1.2 / 3.4 and a quotient of byte counts may round differently in the
            // last bits, so the comparison allows a few units in the last place.
            EXPECT_DOUBLE_EQ(*snapshot.update.fraction(), *c.fraction) << c.name;
        }
    }
}

TEST(GameUpdate, NamesTheBuilds) {
    const auto update = LibrarySnapshot::fromManifest(
        acf(key("StateFlags", "6") + key("buildid", "15046223") + key("TargetBuildID", "15290111")),
        true, false);
    EXPECT_EQ(update.update.buildID, "15046223");
    EXPECT_EQ(update.update.targetBuildID, "15290111");
    EXPECT_EQ(update.update.state, GameUpdate::State::waiting);
}

// A count past what any disk holds (as a damaged manifest may write) is no undefined conversion:
// the fraction stays a fraction and the notice a notice.
TEST(GameUpdate, AnAmountPastAnyCountStaysInRange) {
    // The total has 134 digits, about 9.3e133, where a 64-bit integer ends near 1.8e19. The
    // fraction is therefore about 5e8 / 9.3e133, or 5.4e-126, which is why the bound below can be
    // as small as 1e-100.
    const auto snapshot = LibrarySnapshot::fromManifest(
        acf(key("StateFlags", "2097158") + key("buildid", "15046223") +
            key("BytesStaged", "500000000") +
            key("BytesToStage", ("9" + std::string(133, '3')).c_str())),
        true, true);
    ASSERT_TRUE(snapshot.update.fraction());
    EXPECT_GE(*snapshot.update.fraction(), 0.0);
    EXPECT_LT(*snapshot.update.fraction(), 1e-100);
    // Only the text up to the total is fixed, because how so large an amount is spelled does not
    // matter here.
    EXPECT_TRUE(snapshot.update.notice("Age of Empires IV")
                    .starts_with("Steam is applying an update of Age of Empires IV: 500.0 MB of "))
        << snapshot.update.notice("Age of Empires IV");
}
