/*
 * Feeds scripted disk snapshots to a DownloadWatch and compares the two texts it answers with: one
 * for a download that stands still or is paused, one for a disk too small for what is left. The
 * time of each look is handed to observe() instead of being read from a clock, so three minutes
 * pass without waiting. The watch carries what it saw from one look to the next, which is why each
 * case gets its own watch and a series must be observed in order of time.
 */
#include "App/DownloadWatch.h"

#include <gtest/gtest.h>

using namespace hollisk;
using namespace std::chrono_literals;

namespace {

const QString stalled = "Steam's download hasn't moved for a few minutes. It may be paused or "
                        "waiting for the network: open Steam to check.";
const QString paused = "Steam has paused the download of Age of Empires IV. Resume it in Steam.";

// The default of 1e9 bytes left is below the 5'000'000'000 bytes free that StallAndPause passes,
// so its series never describe a disk that is short of space.
LibrarySnapshot downloading(double fraction, double left = 1e9, bool isPaused = false) {
    return {.stage = GameStage::downloading,
            .download = fraction,
            .bytesLeft = left,
            .paused = isPaused};
}

// One inspection of a scripted series: the seconds since the start, what the disk said, and
// the stall card's text afterwards.
struct Step {
    // Counted from the start of the series, not from the step before.
    int seconds;
    LibrarySnapshot snapshot;
    bool steamRunning;
    QString stall;
};

} // namespace

TEST(DownloadWatch, StallAndPause) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // The limit itself counts as stalled. In the first case the fraction last changes at 60 s, so
    // 239 s is 179 s of stillness and shows nothing, while 240 s is exactly 180 s and brings the
    // card. The 600 s without Steam in the second case do not count: its clock runs from 601 s to
    // 781 s.
    const Case cases[] = {
        {"moving, then still for three minutes, then moving again",
         {{0, downloading(0.1), true, ""},
          {60, downloading(0.2), true, ""},
          {239, downloading(0.2), true, ""},
          {240, downloading(0.2), true, stalled},
          {245, downloading(0.3), true, ""}}},
        {"no card while Steam is not running, and the clock starts with Steam",
         {{0, downloading(0.1), false, ""},
          {600, downloading(0.1), false, ""},
          {601, downloading(0.1), true, ""},
          {780, downloading(0.1), true, ""},
          {781, downloading(0.1), true, stalled}}},
        {"paused says so at once", {{0, downloading(0.4, 1e9, true), true, paused}}},
        {"a paused download is still only told while Steam runs",
         {{0, downloading(0.4, 1e9, true), false, ""}}},
        {"the stage moving on ends the card",
         {{0, downloading(0.9), true, ""},
          {200, downloading(0.9), true, stalled},
          {205, {.stage = GameStage::ready}, true, ""}}},
        {"a new download starts a new clock",
         {{0, downloading(0.9), true, ""},
          {200, {.stage = GameStage::install}, true, ""},
          {205, downloading(0.0), true, ""},
          {384, downloading(0.0), true, ""},
          {385, downloading(0.0), true, stalled}}},
    };
    for (const auto& c : cases) {
        DownloadWatch watch(3min);
        // The clock's epoch will do as a start, since the expected texts depend on the differences
        // between looks.
        const DownloadWatch::Clock::time_point start{};
        for (const auto& step : c.steps) {
            watch.observe(step.snapshot, step.steamRunning, 5'000'000'000,
                          start + std::chrono::seconds(step.seconds));
            EXPECT_EQ(watch.stallText("Age of Empires IV"), step.stall)
                << c.name << ", at " << step.seconds << " s";
        }
    }
}

TEST(DownloadWatch, Space) {
    struct Case {
        const char* name;
        LibrarySnapshot snapshot;
        std::optional<std::uintmax_t> free;
        QString text;
    };
    // Only a need larger than the free space is told; an equal one is not. The 1e300 case expects
    // 18446.7 PB, which is the largest 64-bit unsigned integer (about 1.84467e19) in bytes: the
    // amount has to be capped before it becomes an integer, as converting a double that is out of
    // range is undefined in C++.
    const Case cases[] = {
        {"more left than free", downloading(0.2, 41.3e9), 12'000'000'000,
         "Age of Empires IV needs 41.3 GB more, and only 12.0 GB are free on this disk."},
        {"exactly what is free", downloading(0.2, 12e9), 12'000'000'000, ""},
        {"free space unknown", downloading(0.2, 41.3e9), std::nullopt, ""},
        {"not downloading", {.stage = GameStage::install}, 1, ""},
        {"a manifest claiming more than any integer", downloading(0.2, 1e300), 1000,
         "Age of Empires IV needs 18446.7 PB more, and only 1.0 kB are free on this disk."},
    };
    for (const auto& c : cases) {
        DownloadWatch watch;
        // Steam is given as not running throughout, so the space text must not depend on it as the
        // stall card does.
        watch.observe(c.snapshot, false, c.free, {});
        EXPECT_EQ(watch.spaceText("Age of Empires IV"), c.text) << c.name;
    }
}
