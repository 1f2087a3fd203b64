/*
 * Makes the feed updater with its compiled-in settings and a callback that quits the application.
 */
#include "Updates/FeedUpdater.h"

#include <QCoreApplication>

namespace hollisk {

std::unique_ptr<Updater> makeStandardUpdater(UpdaterDelegate& delegate, Presenter present) {
    return std::make_unique<FeedUpdater>(
        delegate, std::move(present), FeedSettings::compiledIn(), [] {
            // Queued, so the quit runs from the event loop, not inside the updater's call.
            QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                                      Qt::QueuedConnection);
        });
}

} // namespace hollisk
