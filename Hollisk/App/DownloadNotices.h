#pragma once

#include "App/DownloadWatch.h"
#include "Core/LibraryScan.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <chrono>

namespace hollisk {

// The Library page's cards about Steam's download: stalled or paused, and a disk too small for
// what is left (DownloadWatch's texts), updated with every look at the disk.
class DownloadNotices : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the window's model.")
    Q_PROPERTY(QString stall READ stall NOTIFY changed)
    Q_PROPERTY(QString space READ space NOTIFY changed)

  public:
    using QObject::QObject;

    void observe(const LibraryScan& scan, const QString& title);
    // How long the download may stand still before the window says so (tests shorten it).
    void setStallInterval(std::chrono::milliseconds interval) { watch_ = DownloadWatch(interval); }

    QString stall() const { return stall_; }
    QString space() const { return space_; }

  signals:
    void changed();

  private:
    DownloadWatch watch_;
    QString stall_;
    QString space_;
};

} // namespace hollisk
