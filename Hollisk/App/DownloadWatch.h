#pragma once

#include "Core/LibrarySnapshot.h"

#include <QString>
#include <chrono>
#include <cstdint>
#include <optional>

namespace hollisk {

// What the Library page says of Steam's download beyond its fraction: that it is paused or has
// not moved for a while (only while Steam runs: otherwise the stages already say what to do),
// and that the disk is too small for what is left. Fed with every inspection of the disk.
class DownloadWatch {
  public:
    using Clock = std::chrono::steady_clock;

    explicit DownloadWatch(Clock::duration stallAfter = std::chrono::minutes(3))
        : stallAfter_(stallAfter) {}

    // One inspection at `now`: the snapshot, whether Steam runs, and the free space of the disk
    // that holds the Steam library (none when unknown).
    void observe(const LibrarySnapshot& snapshot, bool steamRunning,
                 std::optional<std::uintmax_t> freeSpace, Clock::time_point now);

    // "Steam has paused …" or "Steam's download hasn't moved …", or empty.
    QString stallText(const QString& title) const;
    // "<title> needs … more, and only … are free on this disk.", or empty.
    QString spaceText(const QString& title) const;

  private:
    Clock::duration stallAfter_;
    LibrarySnapshot snapshot_;
    bool steamRunning_ = false;
    std::optional<std::uintmax_t> freeSpace_;
    std::optional<double> lastFraction_;
    Clock::time_point lastMoved_{};
    Clock::time_point now_{};
};

} // namespace hollisk
