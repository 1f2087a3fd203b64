#pragma once

#include <QObject>
#include <QString>

namespace hollisk {

// The window's last error and its last notice. A notice that Steam is opening stays until
// Steam's session has been seen and has ended: Steam takes a moment to appear.
class Notices : public QObject {
    Q_OBJECT

  public:
    using QObject::QObject;

    QString error() const { return error_; }
    void setError(const QString& error);
    QString notice() const { return notice_; }
    void setNotice(const QString& notice);
    // A notice that goes once Steam was seen and is gone.
    void setNoticeUntilSteamCloses(const QString& notice);
    // Whether the game's Steam session runs, at every look at the disk.
    void followSteam(bool steamRunning);

  signals:
    void errorChanged();
    void noticeChanged();

  private:
    enum class SteamWait { none, opening, seen };

    QString error_;
    QString notice_;
    SteamWait steamWait_ = SteamWait::none;
};

} // namespace hollisk
