#pragma once

#include "Core/SteamFollowing.h"
#include "Core/SteamWatch.h"
#include "Core/TimeLimits.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace hollisk {

// What the window shows of the Steam session a command of it started, from the refresh's looks
// (Core's SteamFollowing): while Steam updates itself, "Steam is updating itself" with the
// amount and the time left, "Steam is starting…" once the update is through, a note when it
// stands still and Steam's own download failure; what the watch saw go wrong, with "Restart
// Steam"; and the remedy in force, with "Start Steam as usual". The looks run in the model's
// background refresh; this object only takes them. Restarting, and going back to the plain
// start, are commands the model runs.
class SteamFollower : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the window's model.")
    Q_PROPERTY(State state READ state NOTIFY changed)
    Q_PROPERTY(QVariant progress READ progress NOTIFY changed)
    Q_PROPERTY(QString progressText READ progressText NOTIFY changed)
    Q_PROPERTY(QString stall READ stall NOTIFY changed)
    Q_PROPERTY(QString failure READ failure NOTIFY changed)
    Q_PROPERTY(QString fault READ fault NOTIFY changed)
    Q_PROPERTY(QString remedy READ remedy NOTIFY changed)

  public:
    // Steam's own update.
    enum class State { Idle, Updating, Starting };
    Q_ENUM(State)
    using Clock = SteamFollowing::Clock;

    explicit SteamFollower(QObject* parent = nullptr, SteamWatchLimits limits = {})
        : QObject(parent), limits_(limits) {}

    // Follows the session Steam is about to start: its update log from its size now.
    void follow(const std::filesystem::path& logFile, Clock::time_point now);
    // Stops following and shows nothing of it (no Steam was started, or another data folder was
    // chosen).
    void stop();
    // The following as it stands, for the next look; none while there is nothing to see.
    std::optional<SteamFollowing> following() const;
    // Takes a look; one made for an earlier following is dropped.
    void take(const SteamFollowing& following);
    // The remedy remembered for the data folder, read by the refresh.
    void setRemedy(std::optional<std::size_t> remedy);
    // How long the update may stand still before the page says so (tests shorten it).
    void setStallInterval(Clock::duration interval) { stallAfter_ = interval; }

    State state() const;
    QVariant progress() const;
    QString progressText() const;
    QString stall() const;
    QString failure() const;
    // What the watch saw (faultText), or empty.
    QString fault() const;
    // How Steam starts now when a remedy is in force ("with its browser in one process"), or
    // empty for the plain start.
    QString remedy() const;

    // The card's and the Settings' buttons: the model runs the commands.
    Q_INVOKABLE void restart() { emit restartRequested(); }
    Q_INVOKABLE void plainStart() { emit plainStartRequested(); }

  signals:
    void changed();
    void restartRequested();
    void plainStartRequested();

  private:
    SteamWatchLimits limits_;
    Clock::duration stallAfter_ = limits::steamUpdateNotMoved;
    std::optional<SteamFollowing> following_;
    std::uint64_t followings_ = 0;
    std::optional<std::size_t> remedy_;
};

} // namespace hollisk
