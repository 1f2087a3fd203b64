#pragma once

#include "Core/SteamUpdateLog.h"
#include "Core/SteamWatch.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace hollisk {

class Runtime;

// The watch over the Steam session the window started, as one notice: what was seen, in the
// user's terms, with "Restart Steam". The looks run in the model's background refresh; this
// object only takes the result. What a look concludes (the window up, a fault, Steam gone) is
// kept in the data folder's observations for `check` and the report, as the `watch` command
// keeps its own. Restarting, and going back to the plain start, are commands the model runs.
class SteamWatchdog : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the window's model.")
    Q_PROPERTY(QString fault READ fault NOTIFY changed)
    Q_PROPERTY(QString remedy READ remedy NOTIFY changed)

  public:
    // One look, made off the main thread with what the refresh already read.
    struct Reading {
        std::filesystem::path logFile;
        SteamUpdateLog log;
        SteamWatch watch;
        std::uint64_t following = 0; // which following it belongs to
        std::chrono::system_clock::time_point started;
        std::string kept; // the outcome last kept in the observations
        // `busy`: the game runs, or Steam downloads it. A new outcome is kept.
        void look(const Runtime& runtime, bool busy);
    };

    explicit SteamWatchdog(QObject* parent = nullptr, SteamWatchLimits limits = {})
        : QObject(parent), limits_(limits) {}

    // Follows the session Steam is about to start: its update log from its size now.
    void follow(const std::filesystem::path& logFile);
    // Stops following (no Steam was started, or another data folder was chosen).
    void stop();
    // The watch as it stands, for the next background look; none while not following.
    std::optional<Reading> reading() const;
    // Takes a background look; one made for an earlier following is dropped.
    void take(const Reading& reading);
    // The remedy remembered for the data folder, read in the background refresh.
    void setRemedy(std::optional<std::size_t> remedy);

    // What was seen (faultText), or empty.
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
    std::optional<Reading> reading_;
    std::uint64_t following_ = 0;
    std::optional<std::size_t> remedy_;
};

} // namespace hollisk
