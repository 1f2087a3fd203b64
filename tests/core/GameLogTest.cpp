#include "Core/GameLog.h"

#include "Core/Files.h"
#include "Core/GameLogFormat.h"
#include "Core/GameProfile.h"
#include "TestSupport.h"

#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace hollisk;
using namespace testing_support;

namespace {

const GameLogFormat& shipped() {
    static const auto format = loadGameLogFormat(builtResources(), "aoe4");
    return *format;
}

void append(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::app | std::ios::binary) << text;
}

} // namespace

// The catalog says where the game's log is and what its lines look like, and the profile's
// decoder goes on ignoring it; a "gameLog" that is not one leaves the game unfollowed.
TEST(GameLogFormat, TheCatalogSaysItAndABadOneIsNone) {
    ASSERT_TRUE(loadGameLogFormat(builtResources(), "aoe4"));
    EXPECT_EQ(shipped().file, fs::path("Documents/My Games/Age of Empires IV/warnings.log"));
    EXPECT_EQ(shipped().stepLine, "Loading step: [");
    EXPECT_TRUE(shipped().dialogAt("Graphics driver check"));
    EXPECT_LT(shipped().limitOf("Graphics driver check"), shipped().limitOf("Anything else"));
    EXPECT_EQ(GameProfile::load(builtResources()).front(), GameProfile::aoeIV());

    const auto with = [](const std::string& log) {
        return gameLogFormatIn(R"([{"id": "aoe4", "gameLog": )" + log + "}]", "aoe4");
    };
    const std::string good = R"("file": "Documents/warnings.log", "stepLine": "Step [",
                                 "quitLine": "Bye")";
    EXPECT_TRUE(with("{" + good + "}"));
    EXPECT_EQ(with("{" + good + R"(, "stepLimits": {"A": 5}})")->limitOf("A"),
              std::chrono::seconds(5));
    for (const std::string& bad : std::vector<std::string>{
             R"("nothing")", "{}", R"({"file": "../../../etc/passwd", "stepLine": "S [",
            "quitLine": "Q"})",
             R"({"file": "/abs/warnings.log", "stepLine": "S [", "quitLine": "Q"})",
             "{" + good + R"(, "stepLimit": -1})", "{" + good + R"(, "stepLimits": {"A": "x"}})",
             "{" + good + R"(, "dialogSteps": [1]})", R"({"file": "a", "stepLine": "",
            "quitLine": "Q"})"})
        EXPECT_FALSE(with(bad)) << bad;
    EXPECT_FALSE(gameLogFormatIn(R"([{"id": "other"}])", "aoe4"));
}

// Each line is a step, the quit line, or nothing; lines after the quit line that are no new
// step (the game saving its options as it closes) leave it quit.
TEST(GameLog, LinesNameTheStepAndTheQuit) {
    struct Case {
        std::string lines;
        std::string step;
        bool quit;
    };
    const std::string quit = shipped().quitLine;
    const Case cases[] = {
        {"", "", false},
        {"12:00:01 Loading step: [Graphics driver check]\n", "Graphics driver check", false},
        {"Loading step: [A]\r\nLoading step: [B]\r\n", "B", false},
        {"Loading step: [A]\nLoading step: [B", "A", false}, // an unfinished line waits
        {"Loading step: []\n", "", false},
        {"Loading step: [bad\x01step]\n", "", false},
        {"Loading step: [" + std::string(300, 'x') + "]\n", "", false},
        {"Loading step: [A]\n" + quit + "\nSaving options\n", "A", true},
        {quit + "\nLoading step: [A]\n", "A", false}, // it started again
        {"Something else entirely\n", "", false},
    };
    for (const auto& [lines, step, quitSeen] : cases) {
        GameLog whole, pieces;
        whole.feed(lines, shipped());
        for (size_t at = 0; at < lines.size(); at += 3)
            pieces.feed(lines.substr(at, 3), shipped());
        EXPECT_EQ(whole.step(), step) << lines;
        EXPECT_EQ(whole.quit(), quitSeen) << lines;
        EXPECT_EQ(pieces.step(), step) << "in pieces: " << lines;
        EXPECT_EQ(pieces.quit(), quitSeen) << "in pieces: " << lines;
    }
}

// Only what was added since following began is read, a bounded amount per read; the game's
// next start (a shorter or another file) is read from its start.
TEST(GameLog, ReadsOnlyNewBytesAndAReplacedLogFromItsStart) {
    TempDir dir;
    const auto file = dir / "warnings.log";
    writeText(file, "Loading step: [From the last session]\n");
    GameLog log(fs::file_size(file));
    EXPECT_FALSE(log.read(file, shipped()));
    EXPECT_EQ(log.step(), "");

    append(file, "Loading step: [First]\n");
    EXPECT_TRUE(log.read(file, shipped()));
    EXPECT_EQ(log.step(), "First");
    EXPECT_FALSE(log.restarted());

    writeText(file, "Loading step: [X]\n"); // shorter: rewritten
    EXPECT_TRUE(log.read(file, shipped()));
    EXPECT_EQ(log.step(), "X");
    EXPECT_TRUE(log.restarted());

    const auto other = dir / "other.log";
    writeText(other, "Loading step: [Another file, longer than the first one was]\n");
    fs::rename(other, file);
    EXPECT_TRUE(log.read(file, shipped()));
    EXPECT_EQ(log.step(), "Another file, longer than the first one was");

    // The game's next start rewrites it in place and may write more before the next read
    // than stood there: its first line, with its time, tells.
    const auto before = readText(file);
    writeText(file, "12:00:02 Log started\n" + std::string(before.size(), '.') +
                        "\nLoading step: [Next session]\n");
    EXPECT_TRUE(log.read(file, shipped()));
    EXPECT_EQ(log.step(), "Next session");
    writeText(file, "12:00:03 Log started\n");
    log = GameLog::at(file);
    append(file, "Loading step: [After following began]\n");
    EXPECT_TRUE(log.read(file, shipped()));
    EXPECT_EQ(log.step(), "After following began");

    std::string many;
    for (int i = 0; i < 1000; ++i)
        many += "Loading step: [Step " + std::to_string(i) + "]\n";
    append(file, many);
    log.read(file, shipped(), 1024);
    EXPECT_NE(log.step(), "Step 999") << "at most the limit per read";
    while (log.read(file, shipped(), 1024)) {
    }
    EXPECT_EQ(log.step(), "Step 999");
}

// What is planted in the log's place is never waited on: a FIFO nobody writes, a link, and a
// 1 GB file (sparse, so the test costs nothing) is read a bounded amount at a time.
TEST(GameLog, AFifoALinkOrAHugeFileNeverHoldsARead) {
    TempDir dir;
    const auto file = dir / "warnings.log";
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    GameLog log;
    EXPECT_FALSE(log.read(file, shipped()));
    fs::remove(file);

    writeText(dir / "elsewhere.log", "Loading step: [Through a link]\n");
    fs::create_symlink(dir / "elsewhere.log", file);
    EXPECT_FALSE(log.read(file, shipped()));
    EXPECT_EQ(log.step(), "");
    fs::remove(file);

    writeText(file, "Loading step: [Huge]\n");
    fs::resize_file(file, std::uintmax_t(1) << 30);
    EXPECT_TRUE(log.read(file, shipped()));
    EXPECT_EQ(log.step(), "Huge");
    EXPECT_FALSE(log.read(file, shipped())) << "zeros without a line feed make no line";
}
