#include "App/Notices.h"

namespace hollisk {

void Notices::setError(const QString& error) {
    if (error == error_) return;
    error_ = error;
    emit errorChanged();
}

void Notices::setNotice(const QString& notice) {
    steamWait_ = SteamWait::none;
    if (notice == notice_) return;
    notice_ = notice;
    emit noticeChanged();
}

void Notices::setNoticeUntilSteamCloses(const QString& notice) {
    setNotice(notice);
    steamWait_ = SteamWait::opening;
}

void Notices::followSteam(bool steamRunning) {
    if (steamRunning && steamWait_ != SteamWait::none)
        steamWait_ = SteamWait::seen;
    else if (!steamRunning && steamWait_ == SteamWait::seen)
        setNotice({});
}

} // namespace hollisk
