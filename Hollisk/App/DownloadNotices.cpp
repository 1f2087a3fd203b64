#include "App/DownloadNotices.h"

namespace hollisk {

void DownloadNotices::observe(const LibraryScan& scan, const QString& title) {
    watch_.observe(scan.snapshot, scan.steamRunning, scan.freeSpace, DownloadWatch::Clock::now());
    const auto stall = watch_.stallText(title), space = watch_.spaceText(title);
    if (stall == stall_ && space == space_) return;
    stall_ = stall;
    space_ = space;
    emit changed();
}

} // namespace hollisk
