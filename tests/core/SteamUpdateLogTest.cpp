#include "Core/SteamUpdateLog.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace hollisk;
using namespace testing_support;

namespace {

const std::string stamp = "[2025-03-11 14:44:21] ";

void append(const fs::path& file, const std::string& text) {
    writeText(file, (fs::exists(file) ? readText(file) : "") + text);
}

} // namespace

TEST(SteamUpdateLog, LinesAreJudgedByTheirNumbersOnly) {
    struct Case {
        std::string line;
        std::optional<std::pair<std::uintmax_t, std::uintmax_t>> progress;
        bool failure;
    };
    using P = std::pair<std::uintmax_t, std::uintmax_t>;
    const Case cases[] = {
        {"Downloading update (385050 of 494168 KB)...", P{385050, 494168}, false},
        {"Downloading update (385,050 of 494,168 KB)...", P{385050, 494168}, false},
        {"Downloading update (385 050 of 494 168 KB)...", P{385050, 494168}, false},
        {"Update wird heruntergeladen (385.050 von 494.168 KB) ...", P{385050, 494168}, false},
        {"Téléchargement de la mise à jour (1 385 050 sur 1 494 168 Ko)…", P{1385050, 1494168},
         false},
        {"Загрузка обновления (0 из 494168 КБ)...", P{0, 494168}, false},
        {"アップデートをダウンロード中 (494,168 / 494,168 KB)", P{494168, 494168}, false},
        {"Downloading update (12 of 345 KB)", P{12, 345}, false},
        {"Verifying installation...", std::nullopt, false},
        {"Update complete, launching Steam...", std::nullopt, false},
        {"Startup - updater built Mar  4 2025 23:59:03", std::nullopt, false},
        {"Downloading update (600 of 500 KB)", std::nullopt, false}, // more than its total
        {"Downloading update (0 of 0 KB)", std::nullopt, false},
        {"Downloading update (1,23 of 5 KB)", std::nullopt, false}, // not groups of three
        {"(1 of 2 of 3)", std::nullopt, false},
        {"Downloading update (385050 of", std::nullopt, false},
        {"Download failed: http error 0 (…)", std::nullopt, true},
        {"Herunterladen fehlgeschlagen: HTTP-Fehler 503", std::nullopt, true},
        {"Ошибка загрузки: HTTP ошибка 0 (…)", std::nullopt, true},
        {"Fetching https://client-update.steamstatic.com/steam_client_win64 (2 files)",
         std::nullopt, false},
    };
    for (const auto& c : cases) {
        const auto progress = SteamUpdateLog::progressIn(stamp + c.line);
        EXPECT_EQ(progress.has_value(), c.progress.has_value()) << c.line;
        if (progress && c.progress) {
            EXPECT_EQ(P(progress->received, progress->total), *c.progress) << c.line;
        }
        EXPECT_EQ(SteamUpdateLog::failureIn(stamp + c.line), c.failure) << c.line;
    }
}

TEST(SteamUpdateLog, AnUpdateFromFirstAmountToDone) {
    SteamUpdateLog log;
    EXPECT_TRUE(log.feed(stamp + "Checking for update on startup\n"));
    EXPECT_FALSE(log.progress());
    EXPECT_FALSE(log.done()) << "a line before any download says nothing";
    log.feed(stamp + "Downloading update (100 of 494168 KB)...\n");
    log.feed(stamp + "Download failed: http error 0 (…)\n");
    EXPECT_TRUE(log.failed());
    log.feed(stamp + "Downloading update (385050 of 494");
    EXPECT_EQ(log.progress()->received, 100u) << "a partial last line waits for its end";
    EXPECT_TRUE(log.feed("168 KB)...\r\n"));
    EXPECT_EQ(log.progress()->received, 385050u);
    EXPECT_FALSE(log.failed()) << "the download went on";
    log.feed(stamp + "Downloading update (494168 of 494168 KB)...\n");
    EXPECT_FALSE(log.done()) << "Steam has not moved on yet";
    log.feed(stamp + "Téléchargement terminé.\n");
    EXPECT_TRUE(log.done());
}

TEST(SteamUpdateLog, ReadsOnlyWhatThisSessionAdded) {
    TempDir dir;
    const auto file = dir / "bootstrap_log.txt";
    // An earlier run's update, complete, stands before where this session started.
    writeText(file, stamp + "Downloading update (494168 of 494168 KB)...\n" + stamp +
                        "Update complete, launching Steam...\n");
    SteamUpdateLog log(fs::file_size(file));
    EXPECT_FALSE(log.read(file));
    EXPECT_FALSE(log.progress());
    EXPECT_FALSE(log.done());

    append(file, stamp + "Downloading update (1,000 of 2,000 KB)...\n");
    EXPECT_TRUE(log.read(file));
    EXPECT_EQ(log.progress()->received, 1000u);
    EXPECT_FALSE(log.read(file)) << "nothing new";

    // Cut shorter than where we stood: Steam started a new log, read from its start.
    writeText(file, stamp + "Downloading update (1,500 of 2,000 KB)...\n");
    EXPECT_TRUE(log.read(file));
    EXPECT_EQ(log.progress()->received, 1500u);

    // Replaced by another file that is already longer: read from its start too.
    const auto other = dir / "new.txt";
    writeText(other, stamp + "Verifying installation...\n" + stamp +
                         "Downloading update (1,900 of 2,000 KB)...\n" + std::string(200, '.') +
                         "\n");
    fs::rename(other, file);
    EXPECT_TRUE(log.read(file));
    EXPECT_EQ(log.progress()->received, 1900u);

    // Read in slices no larger than asked; a missing log changes nothing.
    append(file, stamp + "Downloading update (2,000 of 2,000 KB)...\n" + stamp + "Fertig.\n");
    log.read(file, 10);
    EXPECT_EQ(log.progress()->received, 1900u);
    for (int i = 0; i < 100 && !log.done(); ++i)
        log.read(file, 10);
    EXPECT_TRUE(log.done());
    fs::remove(file);
    EXPECT_FALSE(log.read(file));
    EXPECT_TRUE(log.done());
}
