/*
 * Checks the JSON file that holds the game's sessions, through recordGameSession, which adds or
 * replaces one entry, and readGameSessions, which gives back a list ordered by start. The start
 * identifies a session: recording it again replaces the entry. The tests go from plain round trips
 * to values the writer must blank, then to damaged files, where the reader either refuses the
 * whole file or drops one entry. The last one forks two writers on one file to show that their
 * updates do not overwrite each other.
 */
#include "Core/GameSessions.h"

#include "TestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace hollisk;
using namespace testing_support;

namespace {

// Everything but start and end is constant, so two sessions made from the same start compare
// equal. The tests, and the forked writers above all, rely on this to compare whole entries.
GameSession session(std::int64_t start) {
    GameSession s;
    s.start = start;
    s.end = start + 60;
    s.ending = GameEnding::crash;
    s.lastStep = "Graphics driver check";
    s.buildID = "15012345";
    s.evidence = "2027-01-04-224310";
    return s;
}

} // namespace

// Names are matched exactly: an empty one or one with a capital gives no ending.
TEST(GameSessions, EveryEndingHasItsNameAndBack) {
    for (auto ending : {GameEnding::clean, GameEnding::crash, GameEnding::killed, GameEnding::hung,
                        GameEnding::desync})
        EXPECT_EQ(endingNamed(endingName(ending)), ending) << endingName(ending);
    EXPECT_FALSE(endingNamed(""));
    EXPECT_FALSE(endingNamed("Clean"));
}

TEST(GameSessions, RecordedSessionsReadBackNewestKeptAndOneAStart) {
    TempDir dir;
    const auto file = dir / "game-sessions.json";
    EXPECT_TRUE(readGameSessions(file).empty()) << "no file is no session";

    // Neither end nor ending is set, and the comparison of whole sessions shows that both read
    // back as absent and not as zero.
    GameSession running;
    running.start = 100;
    recordGameSession(file, running);
    EXPECT_EQ(readGameSessions(file), std::vector<GameSession>{running});

    // The same start again is the same session, now ended.
    const auto ended = session(100);
    recordGameSession(file, ended);
    EXPECT_EQ(readGameSessions(file), std::vector<GameSession>{ended});

    // Recorded out of order, the newest by start are kept, oldest first.
    for (std::int64_t start = 200 + 2 * keptGameSessions; start > 100; start -= 2)
        recordGameSession(file, session(start));
    // The loop records the even starts from 200 + 2 * keptGameSessions down to 102, which is 50
    // more than are kept. The lowest ones fall away, 100 among them, so the list begins at 202 and
    // rises by 2.
    const auto sessions = readGameSessions(file);
    ASSERT_EQ(sessions.size(), keptGameSessions);
    for (size_t i = 0; i < sessions.size(); ++i)
        EXPECT_EQ(sessions[i].start, 202 + 2 * std::int64_t(i));
    EXPECT_FALSE(fs::exists(dir / ".game-sessions.json.tmp")) << "nothing left half-written";
}

TEST(GameSessions, WhatCannotBeReadBackIsNotWritten) {
    TempDir dir;
    const auto file = dir / "game-sessions.json";
    auto odd = session(5);
    // A line feed, an escape character and a byte that is not valid UTF-8.
    odd.lastStep = "Loading\n\x1b[2Jstep \xff";
    odd.buildID = "12; rm";
    odd.evidence = "../../etc";
    recordGameSession(file, odd);
    const auto read = readGameSessions(file);
    // The reader leaves out an entry with such values, so writing them as they are would lose the
    // whole session. Blanking the three texts keeps its start, end and ending.
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].lastStep, "");
    EXPECT_EQ(read[0].buildID, "");
    EXPECT_EQ(read[0].evidence, "");
    EXPECT_EQ(read[0].ending, GameEnding::crash);
}

TEST(GameSessions, AHostileFileIsNoSessionsAndABadEntryIsLeftOut) {
    TempDir dir;
    const auto file = dir / "game-sessions.json";
    // Most cases put this entry behind a bad one, so a count of 1 shows that the bad one alone was
    // dropped: 2 would mean it was accepted, 0 that it took its neighbour with it.
    const std::string good =
        R"({"start":7,"end":9,"ending":"hung","lastStep":"Shaders","buildID":"1","evidence":""})";
    struct Case {
        const char* name;
        std::string content;
        size_t sessions;
    };
    const Case cases[] = {
        {"one good entry", R"({"sessions":[)" + good + "]}", 1},
        {"a running one (no end, no ending)",
         R"({"sessions":[{"start":7,"lastStep":"","buildID":"","evidence":""}]})", 1},
        {"empty", "", 0},
        {"not JSON", "sessions", 0},
        {"an array", "[" + good + "]", 0},
        {"sessions not a list", R"({"sessions":{"start":7}})", 0},
        {"cut short", R"({"sessions":[)" + good.substr(0, 30), 0},
        {"invalid UTF-8", "{\"sessions\":[" + good + ",\"\xff\"]}", 0},
        {"far too large",
         R"({"sessions":[)" + good + R"(],"x":")" + std::string(100000, 'x') + R"("})", 0},
        {"a string for a number",
         R"({"sessions":[{"start":"7","lastStep":"","buildID":"","evidence":""},)" + good + "]}",
         1},
        {"before 1970",
         R"({"sessions":[{"start":-1,"lastStep":"","buildID":"","evidence":""},)" + good + "]}", 1},
        {"ended before it started",
         R"({"sessions":[{"start":9,"end":8,"lastStep":"","buildID":"","evidence":""},)" + good +
             "]}",
         1},
        {"an unknown ending",
         R"({"sessions":[{"start":1,"ending":"exploded","lastStep":"","buildID":"","evidence":""},)" +
             good + "]}",
         1},
        {"an evidence folder that is a path",
         R"({"sessions":[{"start":1,"lastStep":"","buildID":"","evidence":"../../.ssh"},)" + good +
             "]}",
         1},
        {"a step with a control character",
         R"({"sessions":[{"start":1,"lastStep":"a\u001b[2J","buildID":"","evidence":""},)" + good +
             "]}",
         1},
        {"a step far too long",
         R"({"sessions":[{"start":1,"lastStep":")" + std::string(300, 's') +
             R"(","buildID":"","evidence":""},)" + good + "]}",
         1},
        {"an unknown key",
         R"({"sessions":[{"start":1,"lastStep":"","buildID":"","evidence":"","account":"x"},)" +
             good + "]}",
         1},
        {"a missing key", R"({"sessions":[{"start":1,"lastStep":"","buildID":""},)" + good + "]}",
         1},
        {"more than kept",
         [] {
             // Fifty valid entries, starts 0 to 49. The limit holds on reading too, for a file
             // that recordGameSession did not write.
             std::string list;
             for (int start = 0; start < 50; ++start)
                 list += (list.empty() ? "" : ",") + std::string(R"({"start":)") +
                         std::to_string(start) + R"(,"lastStep":"","buildID":"","evidence":""})";
             return R"({"sessions":[)" + list + "]}";
         }(),
         keptGameSessions},
    };
    for (const auto& c : cases) {
        writeText(file, c.content);
        EXPECT_EQ(readGameSessions(file).size(), c.sessions) << c.name;
    }

    // Never read through what is not a plain file, and never waiting on a FIFO.
    fs::remove(file);
    // The path was freed just before, since mkfifo fails on an existing name. A plain open for
    // reading would wait here for a writer that never comes.
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    EXPECT_TRUE(readGameSessions(file).empty()) << "a FIFO";
    fs::remove(file);
    fs::create_directory(file);
    EXPECT_TRUE(readGameSessions(file).empty()) << "a folder";
}

// The window and a command may record at the same moment: neither loses the other's session.
TEST(GameSessions, TwoProcessesRecordingAtOnceLoseNothing) {
    const int trials = trialCount("VANTRY_SESSION_TRIALS", 5);
    // Half the limit for each writer, so both together fit and a missing session can only be a
    // lost update, not one dropped for its age.
    constexpr std::int64_t each = keptGameSessions / 2;
    for (int trial = 0; trial < trials; ++trial) {
        TempDir dir;
        const auto file = dir / "game-sessions.json";
        // Serves as a starting gate: nothing is ever written to it, and closing its last write end
        // lets both children go.
        int go[2];
        ASSERT_EQ(::pipe(go), 0);
        pid_t children[2];
        for (int writer = 0; writer < 2; ++writer) {
            // From here the child has its own copy of everything, dir included. It leaves through
            // _exit on each path, which runs no destructors, so that copy cannot clean up the
            // folder while the others still use it.
            children[writer] = ::fork();
            ASSERT_GE(children[writer], 0);
            if (children[writer] == 0) {
                ::close(go[1]);
                char byte;
                // Returns 0 once every write end is closed. The child had to close its own first,
                // or it would wait for itself; the parent closes the last one after both forks.
                if (::read(go[0], &byte, 1) != 0) ::_exit(2); // both start together
                // An exception must not leave this block, or the child would carry on as a second
                // test run. It becomes exit status 1, which the parent reports.
                try {
                    // Writer 0 records the starts 1, 3, 5 and so on, writer 1 records 2, 4, 6. No
                    // start is shared, so neither replaces the other's entry, and together they
                    // fill 1 to 2 * each without a gap.
                    for (std::int64_t i = 0; i < each; ++i)
                        recordGameSession(file, session(2 * i + writer + 1));
                } catch (...) {
                    ::_exit(1);
                }
                ::_exit(0);
            }
        }
        ::close(go[0]);
        ::close(go[1]);
        // Both children must have ended before the file is read, or the count could be taken too
        // early.
        for (const pid_t child : children) {
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "trial " << trial;
        }
        const auto sessions = readGameSessions(file);
        ASSERT_EQ(sessions.size(), size_t(2 * each)) << "trial " << trial;
        // Comparing whole sessions, entry i having start i + 1, also finds an entry that is
        // present but damaged or out of order.
        for (size_t i = 0; i < sessions.size(); ++i)
            EXPECT_EQ(sessions[i], session(std::int64_t(i) + 1)) << "trial " << trial;
    }
}
