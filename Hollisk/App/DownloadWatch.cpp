/*
 * Keeps the latest inspection and turns it into two warnings, one for a paused or stalled download
 * and one for a disk that is too small. observe must be fed first, since both texts are worked out
 * from what it stored. Time moves only with observe, so a stall shows up at an inspection and not
 * between two.
 */
#include "App/DownloadWatch.h"

#include "Core/DisplaySize.h"

#include <limits>

namespace hollisk {

void DownloadWatch::observe(const LibrarySnapshot& snapshot, bool steamRunning,
                            std::optional<std::uintmax_t> freeSpace, Clock::time_point now) {
    snapshot_ = snapshot;
    steamRunning_ = steamRunning;
    freeSpace_ = freeSpace;
    now_ = now;
    // The clock restarts whenever bytes move, and whenever the download starts or Steam does.
    if (snapshot.stage != GameStage::downloading || !steamRunning) {
        // With the fraction forgotten, a download that resumes at the same known fraction, say
        // 0.43, still counts as having moved and gets a fresh waiting time.
        lastFraction_.reset();
        return;
    }
    if (lastFraction_ != snapshot.download) {
        lastFraction_ = snapshot.download;
        lastMoved_ = now;
    }
}

QString DownloadWatch::stallText(const QString& title) const {
    if (snapshot_.stage != GameStage::downloading || !steamRunning_) return {};
    if (snapshot_.paused)
        return QStringLiteral("Steam has paused the download of %1. Resume it in Steam.")
            .arg(title);
    // With the default of 3 minutes, bytes last seen moving at 10:00 give this text from an
    // inspection at 10:03 on.
    if (now_ - lastMoved_ >= stallAfter_)
        return QStringLiteral("Steam's download hasn't moved for a few minutes. It may be paused "
                              "or waiting for the network: open Steam to check.");
    return {};
}

QString DownloadWatch::spaceText(const QString& title) const {
    if (snapshot_.stage != GameStage::downloading || !snapshot_.bytesLeft || !freeSpace_) return {};
    if (*snapshot_.bytesLeft <= static_cast<double>(*freeSpace_)) return {};
    // A garbled manifest may claim more than any integer holds.
    constexpr auto most = std::numeric_limits<std::uintmax_t>::max();
    // Converting a double beyond the integer's range is undefined in C++, so such a value is
    // capped before the cast.
    const auto left = *snapshot_.bytesLeft >= static_cast<double>(most)
                          ? most
                          : static_cast<std::uintmax_t>(*snapshot_.bytesLeft);
    return QStringLiteral("%1 needs %2 more, and only %3 are free on this disk.")
        .arg(title, QString::fromStdString(displaySize(left)),
             QString::fromStdString(displaySize(*freeSpace_)));
}

} // namespace hollisk
