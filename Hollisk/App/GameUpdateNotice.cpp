/*
 * Derives the build card's texts and flags from one scan and emits a single signal when a compared
 * value differs from before.
 */
#include "App/GameUpdateNotice.h"

namespace hollisk {

void GameUpdateNotice::observe(const LibraryScan& scan, const QString& title) {
    const auto& update = scan.snapshot.update;
    const auto fraction = update.fraction();
    const QString text = QString::fromStdString(update.notice(title.toStdString()));
    // An absent fraction becomes an invalid QVariant, which QML reads as undefined.
    const QVariant progress = fraction ? QVariant(*fraction) : QVariant();
    const bool offers = scan.build.unvalidated && scan.snapshot.stage == GameStage::ready;
    const QString off = scan.build.optimizationsOff
                            ? QStringLiteral("Optimizations are off for this build of ") + title +
                                  QStringLiteral(" until Vantry supports it")
                            : QString();
    const bool steamOptimized = scan.steamRunning && !scan.build.optimizationsOff;
    const QString missing = QString::fromStdString(scan.importWarning.value_or(""));
    // Assigned before the comparison because it isn't part of it: no property exposes this flag,
    // so it needs no signal, but the early return below must not leave it stale.
    playRestarts_ = scan.build.optimizationsOff && !scan.build.unvalidated;
    if (text == text_ && progress == progress_ && offers == offersPlainPlay_ &&
        off == optimizationsOff_ && steamOptimized == steamOptimized_ && missing == missingImports_)
        return;
    text_ = text;
    progress_ = progress;
    offersPlainPlay_ = offers;
    optimizationsOff_ = off;
    steamOptimized_ = steamOptimized;
    missingImports_ = missing;
    emit changed();
}

} // namespace hollisk
