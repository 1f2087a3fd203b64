#pragma once

#include "Core/LibraryScan.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace hollisk {

// The Library page's card about the installed game's build: an update Steam has for it (in the
// words of GameUpdate, with a bar while its amount is known), the way on when the build is not
// the validated one ("Play without optimizations"), and a quiet line while Steam runs without
// them; and the Windows functions the build uses that the engine lacks, as the last import
// check of this build found them. Updated with every look at the disk.
class GameUpdateNotice : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the window's model.")
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(QVariant progress READ progress NOTIFY changed)
    Q_PROPERTY(bool offersPlainPlay READ offersPlainPlay NOTIFY changed)
    Q_PROPERTY(QString optimizationsOff READ optimizationsOff NOTIFY changed)
    Q_PROPERTY(QString missingImports READ missingImports NOTIFY changed)

  public:
    using QObject::QObject;

    void observe(const LibraryScan& scan, const QString& title);

    QString text() const { return text_; }
    // 0...1 while Steam downloads or applies the update with a known amount, else undefined.
    QVariant progress() const { return progress_; }
    // The game is ready to play, in a build the optimizations were not validated for.
    bool offersPlainPlay() const { return offersPlainPlay_; }
    QString optimizationsOff() const { return optimizationsOff_; }
    QString missingImports() const { return missingImports_; }
    // A launch without the optimizations must first close the open Steam.
    bool plainPlayRestartsSteam() const { return steamOptimized_; }
    // A launch with them (of a build they are for) must first close the open Steam.
    bool playRestartsSteam() const { return playRestarts_; }

  signals:
    void changed();

  private:
    QString text_;
    QVariant progress_;
    bool offersPlainPlay_ = false;
    QString optimizationsOff_;
    QString missingImports_;
    bool steamOptimized_ = false;
    bool playRestarts_ = false;
};

} // namespace hollisk
