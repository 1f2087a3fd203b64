/*
 * Drives a Notices object through series of looks at whether Steam runs and checks which text is
 * left. A notice tied to Steam has to see it running first and ended afterwards before it goes; an
 * ordinary notice ignores those looks. Errors are held beside the notice with a signal of their
 * own, so neither replaces the other.
 */
#include "App/Notices.h"

#include <gtest/gtest.h>
#include <vector>

using namespace hollisk;

namespace {

const QString opening = "Steam is opening in a separate window.";

// A notice as shown, then the looks at the disk that follow (whether Steam's session runs),
// and whether the notice is still there after them.
struct Case {
    const char* name;
    bool untilSteamCloses;
    std::vector<bool> steamRunning;
    bool stays;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in a failure, where it
// would otherwise dump the struct's bytes.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores, without spaces.
std::string caseName(const testing::TestParamInfo<Case>& test) {
    return test.param.name;
}

class SteamNotice : public testing::TestWithParam<Case> {};

TEST_P(SteamNotice, GoesOnlyOnceSteamWasSeenAndHasEnded) {
    const auto& c = GetParam();
    Notices notices;
    if (c.untilSteamCloses)
        notices.setNoticeUntilSteamCloses(opening);
    else
        notices.setNotice(opening);
    for (const bool running : c.steamRunning)
        notices.followSteam(running);
    EXPECT_EQ(notices.notice(), c.stays ? opening : QString());
}

// SlowToStartThenQuit shows why the first false looks are not enough: the notice survives two of
// them, is armed by the true one and goes at the next false.
INSTANTIATE_TEST_SUITE_P(
    Notices, SteamNotice,
    testing::Values(Case{"NotYetStarted", true, {false, false, false}, true},
                    Case{"Running", true, {false, true, true}, true},
                    Case{"StartedAndQuit", true, {true, false}, false},
                    Case{"SlowToStartThenQuit", true, {false, false, true, false}, false},
                    Case{"AnyOtherNoticeStays", false, {true, false}, true}),
    caseName);

TEST(Notices, AnotherNoticeEndsTheWaitForSteam) {
    Notices notices;
    notices.setNoticeUntilSteamCloses(opening);
    notices.followSteam(true);
    notices.setNotice("This Mac passed the compatibility checks.");
    notices.followSteam(false);
    EXPECT_EQ(notices.notice(), "This Mac passed the compatibility checks.");
    // And the same text shown again afterwards is an ordinary notice.
    notices.setNotice(opening);
    // The same true, false sequence would remove the notice if the wait set at the beginning were
    // still tied to this text.
    notices.followSteam(true);
    notices.followSteam(false);
    EXPECT_EQ(notices.notice(), opening);
}

TEST(Notices, ErrorsAreKeptApart) {
    Notices notices;
    int errors = 0, shown = 0;
    QObject::connect(&notices, &Notices::errorChanged, [&] { ++errors; });
    QObject::connect(&notices, &Notices::noticeChanged, [&] { ++shown; });
    notices.setError("failed");
    // Setting an equal text emits nothing, hence one errorChanged for two calls.
    notices.setError("failed");
    notices.setNoticeUntilSteamCloses(opening);
    notices.followSteam(true);
    notices.followSteam(false);
    EXPECT_EQ(notices.error(), "failed");
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(shown, 2); // shown, then gone
}

} // namespace
