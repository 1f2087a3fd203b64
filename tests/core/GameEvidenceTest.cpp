/*
 * Plants files with chosen modification times in a made-up prefix, has keepGameEvidence copy them
 * into the data folder, and checks both the copies and the session list. The times carry the
 * meaning: they decide which session a file belongs to and, where no watch recorded one, when the
 * session started and ended. A test therefore writes a file, stamps it and then calls keep(); a
 * later keep() on the same folders stands for the next start of the game. The remaining tests
 * cover links, FIFOs and huge files, and the limits on sessions and bytes.
 */
#include "Core/GameEvidence.h"

#include "Core/GameSessions.h"
#include "TestSupport.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace hollisk;
using namespace testing_support;

namespace {

// A fixed moment and not one read from the clock, so the folder names made from it are the same at
// each run.
constexpr std::int64_t hourAgo = 1'798'000'000;

// A failed ASSERT returns from this helper alone; the calling test is marked as failed but runs
// on.
void setWritten(const fs::path& file, std::int64_t seconds) {
    // Access time first, then modification time, both in whole seconds, as the sessions' starts
    // and ends are.
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << file;
}

// A prefix where the game wrote, the folder of its executable and a data folder.
struct Places {
    // Declared first because the paths below are built from it, and members are initialised in the
    // order of their declaration.
    TempDir dir;
    fs::path logs = dir / "prefix/drive_c/users/someone/Documents/My Games/Age of Empires IV";
    fs::path game = dir / "prefix/drive_c/Program Files (x86)/Steam/steamapps/common/Game";
    fs::path root = dir / "root";
    Places() {
        fs::create_directories(logs);
        fs::create_directories(game);
        fs::create_directories(root);
        // A user's folder without Documents, which the search has to pass over on its way to the
        // one that has the logs.
        fs::create_directories(dir / "prefix/drive_c/users/Public");
    }
    // The time is set last, since writing the text would move it to the present again.
    void write(const fs::path& file, const std::string& text, std::int64_t written) const {
        writeText(file, text);
        setWritten(file, written);
    }
    void keep() const { keepGameEvidence(dir / "prefix", game, "Age of Empires IV", root); }
    fs::path kept(std::int64_t start) const {
        return root / "game-sessions" / evidenceFolderName(start);
    }
    std::vector<GameSession> sessions() const {
        return readGameSessions(root / "game-sessions.json");
    }
};

} // namespace

TEST(GameEvidence, FolderNamesAreTheStartInUTC) {
    EXPECT_EQ(evidenceFolderName(0), "1970-01-01-000000");
    // 1'798'000'000 seconds are 20810 whole days, which reach 2026-12-23, and 16000 seconds, which
    // are 4 h 26 min 40 s.
    EXPECT_EQ(evidenceFolderName(1'798'000'000), "2026-12-23-042640");
    EXPECT_TRUE(isEvidenceFolderName(evidenceFolderName(hourAgo)));
}

// The game rewrites its log at each start: what the previous session wrote survives it as it was.
TEST(GameEvidence, ASecondStartLeavesTheKeptCopyByteForByte) {
    const Places places;
    // The carriage return, the control byte and the byte that is no UTF-8 would show a copy made
    // as text and not as bytes.
    const std::string first = "Loading step: [Graphics driver check]\r\nbinary \x01\xff\n";
    places.write(places.logs / "warnings.log", first, hourAgo + 5);
    places.write(places.logs / "SyncError_1.txt", "out of sync", hourAgo + 50);
    places.write(places.game / "anticheat.log", "protection started", hourAgo);
    places.keep();

    // The earliest of the three times, that of anticheat.log, is the start and names the folder;
    // the latest, the SyncError file's 50 seconds later, becomes the end.
    const auto kept = places.kept(hourAgo);
    EXPECT_EQ(listFolder(kept),
              (std::vector<std::string>{"SyncError_1.txt", "anticheat.log", "warnings.log"}));
    EXPECT_EQ(readText(kept / "warnings.log"), first);
    auto sessions = places.sessions();
    ASSERT_EQ(sessions.size(), 1u) << "no watch recorded it: made from what the files show";
    EXPECT_EQ(sessions[0].start, hourAgo);
    EXPECT_EQ(sessions[0].end, hourAgo + 50);
    EXPECT_EQ(sessions[0].ending, GameEnding::desync);
    EXPECT_EQ(sessions[0].lastStep, "Graphics driver check");
    EXPECT_EQ(sessions[0].evidence, evidenceFolderName(hourAgo));

    // Play again before the game wrote anything: nothing new to keep.
    places.keep();
    // The files still have their old times, so they lead to the same start and no second folder is
    // made.
    EXPECT_EQ(listFolder(places.root / "game-sessions"),
              std::vector<std::string>{evidenceFolderName(hourAgo)});

    // The next session rewrites the log and the protection log, with no new SyncError file.
    const std::string second = "Loading step: [Shaders]\n";
    places.write(places.logs / "warnings.log", second, hourAgo + 600);
    places.write(places.game / "anticheat.log", "again", hourAgo + 590);
    places.keep();
    EXPECT_EQ(readText(kept / "warnings.log"), first);
    EXPECT_EQ(readText(kept / "anticheat.log"), "protection started");
    // SyncError_1.txt still lies in the log folder, but its time, hourAgo + 50, belongs to the
    // first session, so this folder goes without it.
    EXPECT_EQ(listFolder(places.kept(hourAgo + 590)),
              (std::vector<std::string>{"anticheat.log", "warnings.log"}));
    EXPECT_EQ(readText(places.kept(hourAgo + 590) / "warnings.log"), second);
    sessions = places.sessions();
    ASSERT_EQ(sessions.size(), 2u);
    EXPECT_EQ(sessions[1].lastStep, "Shaders");
    // With no SyncError file of its own, nothing in the files tells how this session ended, and
    // the ending stays empty.
    EXPECT_FALSE(sessions[1].ending);
}

TEST(GameEvidence, TheRecordedSessionGetsItsFilesAndKeepsWhatTheWatchSaw) {
    const Places places;
    GameSession watched;
    // The watch covers hourAgo + 100 to + 900. The log at + 800 lies inside, and the protection
    // log at + 90 is near enough before it to count, while the SyncError file, 100 seconds before
    // the start, is not.
    watched.start = hourAgo + 100;
    watched.end = hourAgo + 900;
    watched.ending = GameEnding::hung;
    watched.lastStep = "Graphics driver check";
    watched.buildID = "15012345";
    recordGameSession(places.root / "game-sessions.json", watched);
    places.write(places.logs / "warnings.log", "log", hourAgo + 800);
    places.write(places.logs / "SyncError_old.txt", "an earlier session's", hourAgo);
    places.write(places.game / "anticheat.log", "just before the watch saw it", hourAgo + 90);
    places.keep();

    EXPECT_EQ(listFolder(places.kept(watched.start)),
              (std::vector<std::string>{"anticheat.log", "warnings.log"}));
    // Only the evidence folder is added. The end stays at + 900 although the last file is from +
    // 800, and the ending stays hung.
    auto expected = watched;
    expected.evidence = evidenceFolderName(watched.start);
    EXPECT_EQ(places.sessions(), std::vector<GameSession>{expected});
}

TEST(GameEvidence, OnlyRegularFilesAreKeptNeverThroughALinkAndBounded) {
    const Places places;
    // Reached below by a symbolic link and by a hard link; neither name may turn up among the
    // copies.
    writeText(places.dir / "secret", "private key");
    fs::create_symlink(places.dir / "secret", places.logs / "warnings.log");
    // Opening a FIFO to read normally waits for a writer, and none comes, so a plain open would
    // hang the test here.
    ASSERT_EQ(::mkfifo((places.logs / "SyncError_fifo.txt").c_str(), 0600), 0);
    // A hard link looks like any regular file; what gives it away is its link count, here 2.
    fs::create_hard_link(places.dir / "secret", places.logs / "SyncError_hard.txt");
    // A gigabyte, sparse: only its end is kept, and quickly.
    {
        const int fd = ::open((places.game / "anticheat.log").c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, off_t(1) << 30), 0);
        // Nine bytes at the very end: a line feed that closes the long run of zeros, then the
        // eight of "the end\n". A copy of the tail starts within the zeros, so dropping the broken
        // first line leaves just those eight.
        ASSERT_EQ(::pwrite(fd, "\nthe end\n", 9, (off_t(1) << 30) - 9), 9);
        ::close(fd);
    }
    places.keep();
    // These files carry the present time, so the folder's name is not known beforehand and is read
    // from the listing.
    const auto folders = listFolder(places.root / "game-sessions");
    ASSERT_EQ(folders.size(), 1u);
    const auto kept = places.root / "game-sessions" / folders[0];
    EXPECT_EQ(listFolder(kept), std::vector<std::string>{"anticheat.log"});
    EXPECT_EQ(readText(kept / "anticheat.log"), "the end\n") << "its end, from a whole line";

    // A user's Documents that is a link leads nowhere either.
    const Places linked;
    // Below the link the path is complete and the log is a plain file, so the link at Documents is
    // the one reason to leave it.
    fs::create_directories(linked.dir / "elsewhere/My Games/Age of Empires IV");
    writeText(linked.dir / "elsewhere/My Games/Age of Empires IV/warnings.log", "host's");
    fs::create_directories(linked.dir / "prefix/drive_c/users/other");
    fs::create_directory_symlink(linked.dir / "elsewhere",
                                 linked.dir / "prefix/drive_c/users/other/Documents");
    linked.keep();
    EXPECT_TRUE(listFolder(linked.root / "game-sessions").empty());

    // A "game-sessions" that is a link is not written through.
    const Places planted;
    fs::create_directory(planted.dir / "target");
    fs::create_directory_symlink(planted.dir / "target", planted.root / "game-sessions");
    planted.write(planted.logs / "warnings.log", "log", hourAgo);
    planted.keep();
    EXPECT_TRUE(listFolder(planted.dir / "target").empty());
}

TEST(GameEvidence, TheNewestTenSessionsAreKept) {
    const Places places;
    // Stands for a copy that was broken off. It is missing from the expected listing, while
    // "not-ours" must stay and does not count towards the ten.
    fs::create_directories(places.root / "game-sessions/.partial-2020-01-01-000000");
    fs::create_directories(places.root / "game-sessions/not-ours");
    // Twelve sessions, 1000 seconds apart, each rewriting the same log. Sessions 0 and 1 have to
    // go, which leaves 2 to 11.
    for (std::int64_t session = 0; session < 12; ++session) {
        places.write(places.logs / "warnings.log", "session " + std::to_string(session),
                     hourAgo + 1000 * session);
        places.keep();
    }
    std::vector<std::string> expected;
    for (std::int64_t session = 2; session < 12; ++session)
        expected.push_back(evidenceFolderName(hourAgo + 1000 * session));
    // Added last because the listing is in byte order, where the digits of the other names come
    // before letters.
    expected.push_back("not-ours");
    EXPECT_EQ(listFolder(places.root / "game-sessions"), expected);
    EXPECT_EQ(readText(places.kept(hourAgo + 2000) / "warnings.log"), "session 2");
    EXPECT_EQ(places.sessions().size(), keptGameSessions);
}

// A session's copies together stay within their bound: what would pass it is left behind.
TEST(GameEvidence, ASessionsFilesStayWithinTheirBound) {
    const Places places;
    // Makes a large file that takes little room on disk. A line feed every 4096 bytes means that
    // cutting the copy to a whole line costs less than one such step.
    const auto sparse = [&](const fs::path& file, off_t size, std::int64_t written) {
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, size), 0);
        for (off_t at = 4096; at < size; at += 4096)
            ASSERT_EQ(::pwrite(fd, "\n", 1, at), 1); // whole lines all along
        ::close(fd);
        // Comes after the writes, which would otherwise leave the file with the present time.
        setWritten(file, written);
    };
    // The log's 20 MiB are cut to at most 16. Three SyncError files of 5 MiB bring that to about
    // 31, and a fourth would pass 32, so the oldest must stay behind.
    sparse(places.logs / "warnings.log", 20 << 20, hourAgo);
    for (int file = 0; file < 5; ++file)
        sparse(places.logs / ("SyncError_" + std::to_string(file) + ".txt"), 5 << 20,
               hourAgo + 10 + file);
    places.keep();
    const auto kept = places.kept(hourAgo);
    std::uintmax_t total = 0;
    for (const auto& name : listFolder(kept))
        total += fs::file_size(kept / name);
    EXPECT_LE(total, 32u << 20);
    EXPECT_LE(fs::file_size(kept / "warnings.log"), 16u << 20);
    EXPECT_GT(fs::file_size(kept / "warnings.log"), 15u << 20) << "its end, nearly all of it";
    EXPECT_FALSE(fs::exists(kept / "SyncError_0.txt")) << "the oldest is left for want of room";
    EXPECT_TRUE(fs::exists(kept / "SyncError_4.txt"));
}
