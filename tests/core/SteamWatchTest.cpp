/*
 * Plays made-up Steam sessions through a SteamWatch and checks which state and fault it settles
 * on, and how soon. A session is a list of stretches during which the processes and the update log
 * look the same; follow() turns it into looks at a fixed interval and keeps the final state, the
 * time it was reached and the first fault said. One table holds sessions that must end in a named
 * fault, the other sessions that must not raise one at any look. The remaining tests step one
 * watch by hand and check the faults' names.
 */
#include "Core/SteamWatch.h"

#include <gtest/gtest.h>

using namespace hollisk;
using namespace std::chrono_literals;

namespace {

using Clock = SteamLook::Clock;

// A stretch of a session as the looks see it, every `every` for `length`.
struct Stretch {
    std::chrono::seconds length;
    std::vector<int> clients;
    std::vector<int> helpers;
    // The cases set these flags by position, in the order lines, updating, done, busy, so a field
    // added between them would shift the values without a compile error.
    bool lines = false;    // the update log gains lines at every look
    bool updating = false; // mid-download
    bool done = false;     // the update is through
    bool busy = false;     // the game runs or downloads
};

struct Outcome {
    SteamState state = SteamState::watching;
    std::optional<SteamFault> fault;
    // When (since the first look) the final state was first reached; whether a fault was ever
    // said on the way.
    std::optional<std::chrono::seconds> reached;
    std::optional<SteamFault> anyFault;
};

// Runs stretches one after another with a look every `every`, with the runner's own thresholds.
Outcome follow(const std::vector<Stretch>& stretches, std::chrono::seconds every) {
    SteamWatch watch;
    const auto start = Clock::time_point{} + 1000s;
    auto at = start;
    Outcome outcome;
    SteamState last = SteamState::watching;
    auto end = start;    // each stretch ends where its length says, whenever the looks fall
    bool unread = false; // lines written between two looks: the next look reads them
    for (const auto& stretch : stretches) {
        end += stretch.length;
        // Keeps the lines of a stretch that no look hits. In everyFiveMinutes() with a look every
        // 5 s, the first writing lasts from 298 s to 300 s and the looks fall at 295 s and 300 s,
        // so the look at 300 s, already in the next stretch, has to report them.
        unread = unread || stretch.lines;
        for (; at < end; at += every) {
            SteamLook look{.at = at,
                           .clients = stretch.clients,
                           .helpers = stretch.helpers,
                           .newLines = unread,
                           .updating = stretch.updating,
                           .updateDone = stretch.done,
                           .busy = stretch.busy};
            // While the stretch writes, more lines follow this look, so the next one finds new
            // lines too, even as the first look of a quiet stretch.
            unread = stretch.lines;
            const auto state = watch.look(look);
            // Keeps the first fault even if the watch drops it later, so a fault said for a moment
            // still shows in the outcome.
            if (watch.fault() && !outcome.anyFault) outcome.anyFault = watch.fault();
            // Overwritten at each change, so what remains is the time of the last one, into the
            // final state.
            if (state != last)
                outcome.reached = std::chrono::duration_cast<std::chrono::seconds>(at - start);
            last = state;
        }
    }
    outcome.state = watch.state();
    outcome.fault = watch.fault();
    if (outcome.state == SteamState::watching) outcome.reached.reset();
    return outcome;
}

// A helper that crashes after `life` and is started again `gap` later, with new processes each
// time, `times` times.
std::vector<Stretch> crashing(int times, std::chrono::seconds life, std::chrono::seconds gap) {
    std::vector<Stretch> stretches;
    for (int n = 0; n < times; ++n) {
        // Each life has process ids of its own, 100 and 101, then 110 and 111, so a replacement
        // shows even when no look falls in the gap.
        stretches.push_back({life, {1}, {100 + 10 * n, 101 + 10 * n}});
        if (gap > 0s) stretches.push_back({gap, {1}, {}});
    }
    return stretches;
}

// The client exits after `life`; a new one comes `gap` later, `times` times.
std::vector<Stretch> clientExiting(int times, std::chrono::seconds life) {
    std::vector<Stretch> stretches;
    for (int n = 0; n < times; ++n) {
        // The new id matters: with lives of 6 s and looks every 5 s, the looks at 5 s and 10 s
        // step over the gap between 6 s and 10 s, and only the change from client 1 to client 2
        // tells of the exit.
        stretches.push_back({life, {1 + n}, {}});
        stretches.push_back({4s, {}, {}});
    }
    return stretches;
}

// An update that writes one line every five minutes, `times` times, without a helper.
std::vector<Stretch> everyFiveMinutes(int times) {
    std::vector<Stretch> stretches;
    for (int n = 0; n < times; ++n) {
        stretches.push_back({298s, {1}, {}, false, true});
        stretches.push_back({2s, {1}, {}, true, true});
    }
    return stretches;
}

} // namespace

TEST(SteamWatch, FaultsAreNamedWithinTheirThresholds) {
    // The time bounds below follow these limits, but the lengths of the stretches do not: the
    // closing 400 s, 900 s and 120 s have to outlast the limit they wait for, or no fault comes.
    const auto noWindow = std::chrono::duration_cast<std::chrono::seconds>(limits::steamNoWindow);
    const auto stopped =
        std::chrono::duration_cast<std::chrono::seconds>(limits::steamUpdateStopped);
    const auto gone = std::chrono::duration_cast<std::chrono::seconds>(limits::steamClientGone);
    struct Case {
        const char* name;
        std::vector<Stretch> session;
        SteamFault fault;
        std::chrono::seconds by; // since the first look, without the looks' interval
    };
    const Case cases[] = {
        {"the helper crashes every ten seconds", crashing(6, 8s, 2s), SteamFault::helperCrashLoop,
         3 * 10s},
        {"the helper is replaced without a gap between looks", crashing(6, 10s, 0s),
         SteamFault::helperCrashLoop, 30s},
        {"a helper that lives 25 s each time is still a loop", crashing(6, 24s, 4s),
         SteamFault::helperCrashLoop, 3 * 28s},
        {"the update is through and no helper comes",
         {{20s, {1}, {}, true, true},
          {20s, {1}, {}, true, false, true},
          {400s, {1}, {}, false, false, true}},
         SteamFault::noWindow,
         40s + noWindow},
        {"no update at all and no helper", {{400s, {1}, {}}}, SteamFault::noWindow, noWindow},
        {"the only helper died early and none came again",
         {{10s, {1}, {}}, {10s, {1}, {50}}, {400s, {1}, {}}},
         SteamFault::noWindow,
         20s + noWindow},
        {"the client exits within seconds, three times", clientExiting(5, 6s),
         SteamFault::clientExits, 3 * 10s},
        {"the client exits within seconds once and stays away",
         {{6s, {1}, {}}, {120s, {}, {}}},
         SteamFault::clientExits,
         6s + gone},
        {"the update log stands still mid-download",
         {{60s, {1}, {}, true, true}, {900s, {1}, {}, false, true}},
         SteamFault::updateStopped,
         60s + stopped},
    };
    // Every second as the command looks, every five as the window's refresh does.
    for (const auto every : {1s, 2s, 5s})
        for (const auto& c : cases) {
            const auto outcome = follow(c.session, every);
            EXPECT_EQ(outcome.state, SteamState::fault) << c.name << ", every " << every.count();
            ASSERT_EQ(outcome.fault, c.fault)
                << c.name << ", every " << every.count() << ": "
                << (outcome.anyFault ? faultName(*outcome.anyFault) : "none");
            ASSERT_TRUE(outcome.reached) << c.name;
            // Two intervals of slack, since both the start of a condition and the passing of its
            // limit are noticed only at a look. The ten-second crash loop may thus take 30 s + 2 *
            // 5 s = 40 s at the slowest interval. Only lateness fails here, not a fault said
            // early.
            EXPECT_LE(*outcome.reached, c.by + 2 * every) << c.name << ", every " << every.count();
        }
}

TEST(SteamWatch, HealthyStartsAreNeverFaults) {
    struct Case {
        const char* name;
        std::vector<Stretch> session;
        SteamState state;
    };
    // The 170 s without a helper have to stay under limits::steamNoWindow, while the 400 s of the
    // fault cases have to exceed it; in the verifying session the 300 s of writing before them
    // must not count. A client that goes after 60 s means ended, where one that goes after 6 s and
    // stays away is clientExits.
    const Case cases[] = {
        {"a quick start", {{6s, {1}, {}}, {60s, {1}, {10, 11, 12}}}, SteamState::windowUp},
        {"a long first update that keeps writing lines, then a slow window",
         {{40min, {1}, {}, true, true},
          {10s, {1}, {}, true, false, true},
          {170s, {1}, {}, false, false, true},
          {60s, {1}, {10}}},
         SteamState::windowUp},
        {"an update that writes a line every five minutes", everyFiveMinutes(8),
         SteamState::watching},
        {"Steam restarts itself after its update",
         {{120s, {1}, {}, true, true},
          {4s, {}, {}, false, false, true},
          {20s, {2}, {}, false, false, true},
          {60s, {2}, {10, 11}}},
         SteamState::windowUp},
        {"a helper started again once after the update, then settled",
         {{5s, {1}, {10}}, {3s, {1}, {}}, {5s, {2}, {20}}, {60s, {2}, {20, 21}}},
         SteamState::windowUp},
        {"helper processes come and go while one stays",
         {{6s, {1}, {10}},
          {10s, {1}, {10, 11}},
          {10s, {1}, {10, 12}},
          {10s, {1}, {10, 13}},
          {10s, {1}, {10, 14}},
          {10s, {1}, {10}}},
         SteamState::windowUp},
        {"the user closed Steam's window, Steam keeps running",
         {{6s, {1}, {}}, {60s, {1}, {10}}, {30min, {1}, {}}},
         SteamState::windowUp},
        {"the game runs without a helper",
         {{6s, {1}, {}}, {60min, {1}, {}, false, false, false, true}},
         SteamState::watching},
        {"Steam downloads the game while its helper crashes",
         {{6s, {1}, {}},
          {4s, {1}, {1}, false, false, false, true},
          {4s, {1}, {2}, false, false, false, true},
          {4s, {1}, {3}, false, false, false, true},
          {4s, {1}, {4}, false, false, false, true},
          {4s, {1}, {5}, false, false, false, true}},
         SteamState::watching},
        {"Steam quit after its window was up",
         {{60s, {1}, {10}}, {60s, {}, {}}},
         SteamState::ended},
        {"Steam quit a minute into its start, before its window",
         {{60s, {1}, {}}, {60s, {}, {}}},
         SteamState::ended},
        {"Steam verifies its files for minutes, writing lines, then shows its window",
         {{300s, {1}, {}, true}, {170s, {1}, {}}, {60s, {1}, {10}}},
         SteamState::windowUp},
        {"the helper crashed while Steam downloaded the game, then settled",
         {{4s, {1}, {1}, false, false, false, true},
          {4s, {1}, {2}, false, false, false, true},
          {4s, {1}, {3}, false, false, false, true},
          {4s, {1}, {4}},
          {60s, {1}, {4}}},
         SteamState::windowUp},
        {"a slow client start, a slow window",
         {{170s, {1}, {}}, {60s, {1}, {10}}},
         SteamState::windowUp},
    };
    for (const auto every : {1s, 2s, 5s})
        for (const auto& c : cases) {
            const auto outcome = follow(c.session, every);
            EXPECT_EQ(outcome.state, c.state) << c.name << ", every " << every.count();
            // Covers all looks, not just the last. The message may dereference anyFault because
            // gtest builds it only when the expectation fails, and then a fault is present.
            EXPECT_FALSE(outcome.anyFault)
                << c.name << ", every " << every.count() << ": " << faultName(*outcome.anyFault);
        }
}

TEST(SteamWatch, AWindowClearsAFaultAndTheEndIsFinal) {
    // Only noWindow is set, to 10 s, so the later steps rest on the default thresholds: helper 7,
    // first seen at 14 s, has to count as a window by 50 s, and Steam, gone at 52 s, has to be
    // ended by 90 s.
    SteamWatch watch({.noWindow = 10s});
    const auto t0 = Clock::time_point{} + 1000s;
    auto look = [&](std::chrono::seconds at, std::vector<int> clients, std::vector<int> helpers) {
        return watch.look({t0 + at, std::move(clients), std::move(helpers)});
    };
    EXPECT_EQ(look(0s, {1}, {}), SteamState::watching);
    EXPECT_EQ(look(12s, {1}, {}), SteamState::fault);
    EXPECT_EQ(watch.fault(), SteamFault::noWindow);
    EXPECT_EQ(look(14s, {1}, {7}), SteamState::fault) << "said until the window is up";
    EXPECT_EQ(look(50s, {1}, {7}), SteamState::windowUp);
    EXPECT_FALSE(watch.fault());
    EXPECT_TRUE(watch.windowSeen());
    EXPECT_EQ(look(52s, {}, {}), SteamState::windowUp);
    EXPECT_EQ(look(90s, {}, {}), SteamState::ended);
    EXPECT_EQ(look(92s, {3}, {}), SteamState::ended) << "a later session is another watch's";

    // Compared whole, so order counts, even between the two exits seen at 52 s. Times run from the
    // first look, and the look at 92 s adds no signal after the end.
    const std::vector<SteamSignal> expected = {
        {0s, "client-start"}, {12s, "no-window"},   {14s, "helper-start"}, {50s, "window-up"},
        {52s, "client-exit"}, {52s, "helper-exit"}, {90s, "ended"},
    };
    EXPECT_EQ(watch.seen(), expected);
}

TEST(SteamWatch, FaultNamesRoundTrip) {
    // A list kept by hand: a fault missing from it goes unchecked.
    for (const auto fault : {SteamFault::helperCrashLoop, SteamFault::noWindow,
                             SteamFault::clientExits, SteamFault::updateStopped}) {
        EXPECT_EQ(faultNamed(faultName(fault)), fault);
        EXPECT_FALSE(faultText(fault).empty());
    }
    // Names match exactly: a signal that is no fault, other capitals or a trailing space give
    // nothing.
    for (const auto* other : {"", "window-up", "No-Window", "no-window "})
        EXPECT_FALSE(faultNamed(other)) << other;
}
