#pragma once

#include "Core/GameSessions.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <vector>

namespace hollisk {

// The game's last play sessions as Settings lists them, newest first: when each started, how it
// ended and the last loading step its log named. The refresh reads "game-sessions.json"; this
// object only takes what it read.
class GameSessionList : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the window's model.")
    // Each row a map: "when", "ending", "step" (empty when the log named none).
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)

  public:
    // How many of the kept sessions are shown.
    static constexpr std::size_t shown = 5;

    using QObject::QObject;

    QVariantList rows() const { return rows_; }
    // Takes the sessions the refresh read, oldest first.
    void take(const std::vector<GameSession>& sessions);
    // How the list words an ending ("Closed unexpectedly"); a session without one is "Still
    // running" until it has an end, "Ended" after.
    static QString endingText(const GameSession& session);

  signals:
    void changed();

  private:
    std::vector<GameSession> sessions_;
    QVariantList rows_;
};

} // namespace hollisk
