/*
 * Checks how the stage of the game and its download fraction are worked out from the files in a
 * data root. The key lookup is tested on plain strings first. The stage tests then plant markers,
 * executables and a manifest in a temporary folder, put a Runtime over it and compare what inspect
 * returns. A further test puts things other than a small regular file in the manifest's place and
 * makes sure the reader neither hangs nor believes them.
 */
#include "Core/LibrarySnapshot.h"

#include "Core/Runtime.h"
#include "TestSupport.h"

#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace hollisk;
using namespace testing_support;

TEST(LibrarySnapshot, ValueLookup) {
    struct Case {
        const char* name;
        const char* key;
        std::string text;
        // An empty string and no value differ: the first means the key was found with nothing
        // between the quotes of its value, the second that no complete pair of key and value was
        // found.
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"tab separated", "StateFlags", "\"AppState\"\n{\n\t\"StateFlags\"\t\t\"4\"\n}", "4"},
        {"line break between", "StateFlags", "\"StateFlags\"\n\"1026\"", "1026"},
        {"empty value", "BytesDownloaded", "\"BytesDownloaded\" \"\"", ""},
        {"missing", "StateFlags", "\"appid\" \"1\"", std::nullopt},
        {"no whitespace", "StateFlags", "\"StateFlags\"\"4\"", std::nullopt},
        {"case-sensitive", "StateFlags", "\"stateflags\" \"4\"", std::nullopt},
        {"not inside a longer key", "BytesDownloaded", "\"XBytesDownloaded\" \"9\"", std::nullopt},
        {"first occurrence wins, nesting ignored", "StateFlags",
         "{ \"a\" { \"StateFlags\" \"6\" } } \"StateFlags\" \"4\"", "6"},
        {"skips an occurrence without a value", "StateFlags",
         "\"StateFlags\" { } \"StateFlags\" \"2\"", "2"},
        {"unterminated value", "StateFlags", "\"StateFlags\" \"4", std::nullopt},
        {"special characters in the key stand for themselves", "a.b(c)*", "\"a.b(c)*\" \"x\"", "x"},
        {"dot does not match any character", "a.b", "\"axb\" \"x\"", std::nullopt},
        {"value spans lines", "K", "\"K\" \"one\ntwo\"", "one\ntwo"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LibrarySnapshot::value(c.key, c.text), c.expected) << c.name;
}

TEST(LibrarySnapshot, HugeGarbledManifestIsReadWithoutTrouble) {
    // A matcher that recursed once per character could run out of stack on a value this long.
    // Without its closing quote the text holds no value; the one quote added below turns it into a
    // value of 20,000,000 characters.
    std::string text = "\"StateFlags\" \"" + std::string(20'000'000, 'x');
    EXPECT_EQ(LibrarySnapshot::value("StateFlags", text), std::nullopt);
    text += "\"";
    EXPECT_EQ(LibrarySnapshot::value("StateFlags", text)->size(), 20'000'000u);
}

TEST(LibrarySnapshot, StageDecisions) {
    using S = GameStage;
    struct Case {
        const char* name;
        // Each flag plants one file when true: the runtime-ready marker, the Steam executable, the
        // game executable and the sign-in marker. The last is written empty, so its presence alone
        // counts.
        bool ready, steam, game, signedIn;
        std::optional<std::string> manifest; // none: no manifest file
        LibrarySnapshot expected;
    };
    // Takes the numbers as text, so that a case can pass what is no plain number, such as "four",
    // "nan" or "0x10".
    const auto acf = [](const char* flags, const char* done, const char* total) {
        return std::string("\"AppState\"\n{\n\t\"StateFlags\"\t\t\"") + flags +
               "\"\n\t\"BytesDownloaded\"\t\t\"" + done + "\"\n\t\"BytesToDownload\"\t\t\"" +
               total + "\"\n}\n";
    };
    // Without the marker or Steam the stage is setup, whatever else is there. Flags of 4 with the
    // game present give ready, even at 5 of 100 bytes. Flags such as 2 or 1026 with a total above
    // zero give downloading, with done divided by total and held between 0 and 1: 25 of 100 is
    // 0.25, 300 of 100 is 1.0, -5 of 100 is 0.0. What remains is install when signed in and signIn
    // when not, as with flags 4 but no game.
    const Case cases[] = {
        {"nothing", false, false, false, false, std::nullopt, {S::setup, {}}},
        {"no marker, all installed", false, true, true, true, acf("4", "0", "0"), {S::setup, {}}},
        {"marker, no steam", true, false, true, true, acf("4", "0", "0"), {S::setup, {}}},
        {"no manifest, signed in", true, true, false, true, std::nullopt, {S::install, {}}},
        {"no manifest", true, true, false, false, std::nullopt, {S::signIn, {}}},
        {"installed", true, true, true, false, acf("4", "5", "100"), {S::ready, {}}},
        {"flags 4 without the game",
         true,
         true,
         false,
         true,
         acf("4", "5", "100"),
         {S::install, {}}},
        {"downloading", true, true, false, false, acf("1026", "25", "100"), {S::downloading, 0.25}},
        {"more than the total",
         true,
         true,
         false,
         false,
         acf("2", "300", "100"),
         {S::downloading, 1.0}},
        {"negative progress",
         true,
         true,
         false,
         false,
         acf("2", "-5", "100"),
         {S::downloading, 0.0}},
        {"nothing to download", true, true, false, true, acf("2", "5", "0"), {S::install, {}}},
        {"letters for flags", true, true, true, true, acf("four", "0", "0"), {S::install, {}}},
        {"flags 4 with a sign", true, true, true, false, acf("+4", "0", "0"), {S::ready, {}}},
        {"flags with spaces", true, true, true, false, acf(" 4", "0", "0"), {S::signIn, {}}},
        {"non-finite counts are 0",
         true,
         true,
         false,
         false,
         acf("2", "nan", "inf"),
         {S::signIn, {}}},
        {"hexadecimal counts are 0",
         true,
         true,
         false,
         false,
         acf("2", "1", "0x10"),
         {S::signIn, {}}},
        {"exponent form", true, true, false, false, acf("2", "5e1", "1e2"), {S::downloading, 0.5}},
        {"empty values", true, true, false, true, acf("", "", ""), {S::install, {}}},
        {"not UTF-8", true, true, false, false, acf("2", "1", "2") + "\xFF", {S::signIn, {}}},
        {"empty file", true, true, true, true, "", {S::install, {}}},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const Runtime runtime(dir.path(), dir.path(), GameProfile::aoeIV(), testHost(dir.path()));
        if (c.ready) writeText(dir / "runtime-ready", "runtime-v1\n");
        if (c.signedIn) writeText(dir / "steam-sign-in-confirmed", "");
        if (c.steam) writeText(runtime.steam(), "");
        if (c.game) writeText(runtime.game(), "");
        // An empty manifest is still written, so "empty file" differs from "no manifest" on disk,
        // though both end at install for a signed-in user.
        if (c.manifest)
            writeText(runtime.steam().parent_path() / "steamapps/appmanifest_1466860.acf",
                      *c.manifest);
        const auto snapshot = LibrarySnapshot::inspect(runtime);
        EXPECT_EQ(rawValue(snapshot.stage), rawValue(c.expected.stage)) << c.name;
        EXPECT_EQ(snapshot.download, c.expected.download) << c.name;
    }
}

TEST(LibrarySnapshot, OnlyASmallRegularManifestIsRead) {
    // A FIFO, a device or a huge file in the manifest's place counts as no manifest, at once:
    // a reader blocked on it would stop the window from ever refreshing again.
    const std::string downloading = "\"StateFlags\" \"1026\" \"BytesDownloaded\" \"1\" "
                                    "\"BytesToDownload\" \"4\"\n";
    // Pads with spaces, which leaves the keys and values as they were, so size is the only thing
    // that differs between cases. The size must not be below the text's own length, or the
    // subtraction would wrap around.
    const auto padded = [&](size_t size) {
        return downloading + std::string(size - downloading.size(), ' ');
    };
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        LibrarySnapshot expected;
    };
    // The limit is inclusive: 1,048,576 bytes are still read and give 1 of 4, so 0.25, while one
    // byte more counts as no manifest. With no sign-in marker planted, no manifest means signIn.
    const Case cases[] = {
        {"regular",
         [&](const fs::path& f) { writeText(f, downloading); },
         {GameStage::downloading, 0.25}},
        {"1 MiB",
         [&](const fs::path& f) { writeText(f, padded(1 << 20)); },
         {GameStage::downloading, 0.25}},
        {"past 1 MiB",
         [&](const fs::path& f) { writeText(f, padded((1 << 20) + 1)); },
         {GameStage::signIn, {}}},
        {"FIFO",
         [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); },
         {GameStage::signIn, {}}},
        {"endless device",
         [](const fs::path& f) { fs::create_symlink("/dev/zero", f); },
         {GameStage::signIn, {}}},
        {"folder", [](const fs::path& f) { fs::create_directory(f); }, {GameStage::signIn, {}}},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const Runtime runtime(dir.path(), dir.path(), GameProfile::aoeIV(), testHost(dir.path()));
        writeText(dir / "runtime-ready", "runtime-v1\n");
        writeText(runtime.steam(), "");
        const auto manifest = runtime.steam().parent_path() / "steamapps/appmanifest_1466860.acf";
        // The makers of the FIFO, the link and the folder do not create parent folders, so these
        // must exist first.
        fs::create_directories(manifest.parent_path());
        c.make(manifest);
        // Inspected on a thread of its own, because a reader blocked on the FIFO would otherwise
        // hang the whole test program instead of failing one case.
        auto snapshot =
            std::async(std::launch::async, [&] { return LibrarySnapshot::inspect(runtime); });
        if (snapshot.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            ADD_FAILURE() << c.name << ": the reader waits on the file";
            writeText(manifest, ""); // a writer releases a reader blocked on the FIFO
        }
        // Comes after the release above: get waits for the reader without a limit.
        const auto result = snapshot.get();
        EXPECT_EQ(rawValue(result.stage), rawValue(c.expected.stage)) << c.name;
        EXPECT_EQ(result.download, c.expected.download) << c.name;
    }
}

TEST(LibrarySnapshot, StageRawValues) {
    // Every stage must survive the way to its text and back. The lookup is exact, so "Ready" with
    // a capital letter and the empty text name no stage.
    for (auto stage : {GameStage::setup, GameStage::signIn, GameStage::install,
                       GameStage::downloading, GameStage::ready, GameStage::running})
        EXPECT_EQ(gameStage(rawValue(stage)), stage);
    EXPECT_EQ(gameStage("Ready"), std::nullopt);
    EXPECT_EQ(gameStage(""), std::nullopt);
}
