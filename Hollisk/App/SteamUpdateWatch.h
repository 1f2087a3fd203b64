#pragma once

#include "Core/SteamUpdateLog.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <filesystem>
#include <optional>

namespace hollisk {

// What the Library page shows while the Steam we started updates itself, from Steam's update
// log: "Steam is updating itself" with the amount and the time left, "Steam is starting…" once
// the update is through, a note when it stands still, and Steam's own download failure. The log
// is read in the model's background refresh; this object only takes the result.
class SteamUpdateWatch : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the window's model.")
    Q_PROPERTY(State state READ state NOTIFY changed)
    Q_PROPERTY(QVariant progress READ progress NOTIFY changed)
    Q_PROPERTY(QString progressText READ progressText NOTIFY changed)
    Q_PROPERTY(QString stall READ stall NOTIFY changed)
    Q_PROPERTY(QString failure READ failure NOTIFY changed)

  public:
    enum class State { Idle, Updating, Starting };
    Q_ENUM(State)
    using Clock = std::chrono::steady_clock;

    // Steam writes a progress line every few seconds while it downloads; none for 3 minutes
    // means the transfer stands still, and is long enough that a slow mirror, or unpacking
    // under Rosetta between two lines, is not taken for it.
    static constexpr Clock::duration stallAfter = std::chrono::minutes(3);
    // Steam's own window shows within a minute or two of its update; from then on it says more
    // than "starting" can.
    static constexpr Clock::duration startingFor = std::chrono::minutes(2);

    // A read of the log, made off the main thread.
    struct Reading {
        std::filesystem::path log;
        SteamUpdateLog reader;
        bool newLines = false;
        void read() { newLines = reader.read(log); }
    };

    explicit SteamUpdateWatch(QObject* parent = nullptr) : QObject(parent) {}

    // Follows `log` from its size now: Steam is about to be started. Only its size is read.
    void follow(const std::filesystem::path& log, Clock::time_point now);
    // Stops following and shows nothing, not even a failure.
    void stop();
    // The reader as it stands, for the next background read; none while not following.
    std::optional<Reading> reading() const;
    // Takes a background read made at `now`, with whether Steam's session runs.
    void take(const Reading& reading, bool steamRunning, Clock::time_point now);
    // How long the update may stand still before the page says so (tests shorten it).
    void setStallInterval(Clock::duration interval) { stallAfter_ = interval; }

    State state() const;
    QVariant progress() const;
    QString progressText() const;
    QString stall() const;
    QString failure() const;

  signals:
    void changed();

  private:
    std::optional<Reading> reading_;
    Clock::duration stallAfter_ = stallAfter;
    bool ended_ = false; // Steam went, or its start is through: nothing more is read
    bool steamSeen_ = false;
    Clock::time_point lastLine_{};
    Clock::time_point now_{};
    std::optional<Clock::time_point> doneAt_;
    // The rate's start: when and at what amount the update was first seen.
    std::optional<std::pair<Clock::time_point, std::uintmax_t>> first_;
};

} // namespace hollisk
