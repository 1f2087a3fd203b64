/*
 * Turns the play sessions a refresh read into rows for the Settings list, and rebuilds them only
 * when the sessions differ from those taken last.
 */
#include "App/GameSessionList.h"

#include <QDateTime>
#include <QVariantMap>
#include <algorithm>

namespace hollisk {

QString GameSessionList::endingText(const GameSession& session) {
    if (!session.ending)
        return session.end ? QStringLiteral("Ended") : QStringLiteral("Still running");
    switch (*session.ending) {
    case GameEnding::clean:
        return QStringLiteral("Quit normally");
    case GameEnding::crash:
        return QStringLiteral("Closed unexpectedly");
    case GameEnding::killed:
        return QStringLiteral("Stopped by Vantry");
    case GameEnding::hung:
        return QStringLiteral("Stopped responding, then closed");
    case GameEnding::desync:
        return QStringLiteral("Went out of sync with the match");
    }
    // Reached only by a value that matches no case above; the row then has an empty ending.
    return {};
}

void GameSessionList::take(const std::vector<GameSession>& sessions) {
    // Equal input emits nothing, so the periodic refresh doesn't make the views rebuild an
    // unchanged list.
    if (sessions == sessions_) return;
    sessions_ = sessions;
    rows_.clear();
    // The newest sessions stand at the back. Of 8 sessions the rows hold the 8th down to the 4th;
    // with only 3, the minimum keeps the loop inside the vector.
    const auto newest = std::min(sessions.size(), shown);
    for (auto session = sessions.rbegin(); session != sessions.rbegin() + std::ptrdiff_t(newest);
         ++session)
        rows_.push_back(QVariantMap{
            {QStringLiteral("when"), QDateTime::fromSecsSinceEpoch(session->start)
                                         .toString(QStringLiteral("yyyy-MM-dd HH:mm"))},
            {QStringLiteral("ending"), endingText(*session)},
            {QStringLiteral("step"), QString::fromStdString(session->lastStep)},
        });
    emit changed();
}

} // namespace hollisk
