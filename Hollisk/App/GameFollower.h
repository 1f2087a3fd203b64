#pragma once

#include "Core/GameFollowing.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <cstdint>
#include <optional>

namespace hollisk {

class Runtime;

// What the window shows of the game's session, from the refresh's looks (Core's GameFollowing):
// the loading step while it loads ("Loading: Graphics driver check…"), a stall, and once it is
// over, an ending that was not clean, with "Save a report" and "Play again" (the model's). The
// looks run in the model's background refresh; this object only takes them.
class GameFollower : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the window's model.")
    Q_PROPERTY(QString step READ step NOTIFY changed)
    Q_PROPERTY(QString stall READ stall NOTIFY changed)
    Q_PROPERTY(QString ending READ ending NOTIFY changed)

  public:
    using Clock = GameFollowing::Clock;

    explicit GameFollower(QObject* parent = nullptr) : QObject(parent) {}

    // Follows the game of `runtime` from now, when the catalog says where its log is.
    void follow(const Runtime& runtime, Clock::time_point now);
    // Stops following and shows nothing of it (the game was not started, or another data
    // folder was chosen).
    void stop();
    // The following as it stands, for the next look; none while there is nothing to see.
    std::optional<GameFollowing> following() const;
    // Whether a following waits for the game or follows it.
    bool active() const { return following_ && !following_->over(); }
    // Takes a look; one made for an earlier following is dropped.
    void take(const GameFollowing& following);

    QString step() const;
    QString stall() const;
    // How the session ended when that was not clean, or empty.
    QString ending() const;

  signals:
    void changed();

  private:
    std::optional<GameFollowing> following_;
    std::uint64_t followings_ = 0;
};

} // namespace hollisk
