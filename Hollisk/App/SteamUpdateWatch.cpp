#include "App/SteamUpdateWatch.h"

#include "App/DownloadProgress.h"

namespace hollisk {

namespace {

constexpr std::uintmax_t kilobyte = 1024;

} // namespace

void SteamUpdateWatch::follow(const std::filesystem::path& log, Clock::time_point now) {
    std::error_code missing; // no log yet: Steam writes it from its start
    const auto size = std::filesystem::file_size(log, missing);
    reading_ = Reading{log, SteamUpdateLog(missing ? 0 : size)};
    ended_ = steamSeen_ = false;
    lastLine_ = now_ = now;
    doneAt_.reset();
    first_.reset();
    emit changed();
}

void SteamUpdateWatch::stop() {
    if (!reading_) return;
    reading_.reset();
    emit changed();
}

std::optional<SteamUpdateWatch::Reading> SteamUpdateWatch::reading() const {
    return ended_ ? std::nullopt : reading_;
}

void SteamUpdateWatch::take(const Reading& reading, bool steamRunning, Clock::time_point now) {
    // A read that was under way when following stopped or started again is dropped.
    if (!reading_ || ended_ || reading_->log != reading.log) return;
    const auto before = reading_->reader;
    reading_ = reading;
    now_ = now;
    const auto& log = reading_->reader;
    if (reading.newLines) lastLine_ = now;
    if (const auto progress = log.progress()) {
        const auto previous = before.progress();
        // A download that starts again (after a failure, or the next package) starts a new rate.
        if (!first_ || !previous || progress->received < previous->received ||
            progress->total != previous->total)
            first_ = std::pair(now, progress->received);
    }
    if (log.done() && !doneAt_) doneAt_ = now;
    // Steam quit (or was closed): nothing more will come. Its download failure stays said.
    if (steamRunning) steamSeen_ = true;
    const bool gone = steamSeen_ && !steamRunning;
    const bool over = doneAt_ && now - *doneAt_ >= startingFor;
    if (gone || over) ended_ = true;
    emit changed();
}

SteamUpdateWatch::State SteamUpdateWatch::state() const {
    if (!reading_ || ended_) return State::Idle;
    const auto& log = reading_->reader;
    if (log.done()) return State::Starting;
    if (log.progress() && !log.failed()) return State::Updating;
    return State::Idle;
}

QVariant SteamUpdateWatch::progress() const {
    if (state() != State::Updating) return {};
    const auto progress = *reading_->reader.progress();
    return static_cast<double>(progress.received) / static_cast<double>(progress.total);
}

QString SteamUpdateWatch::progressText() const {
    if (state() != State::Updating) return {};
    const auto progress = *reading_->reader.progress();
    return amountText(progress.received * kilobyte, progress.total * kilobyte,
                      std::chrono::duration<double>(now_ - first_->first).count(),
                      (progress.received - first_->second) * kilobyte);
}

QString SteamUpdateWatch::stall() const {
    if (state() != State::Updating || now_ - lastLine_ < stallAfter_) return {};
    return QStringLiteral("Steam's update hasn't moved for a few minutes. Keep Steam open; if it "
                          "stays stuck, check your internet connection, then quit Steam and "
                          "choose Open Steam.");
}

QString SteamUpdateWatch::failure() const {
    if (!reading_ || !reading_->reader.failed()) return {};
    return QStringLiteral("Steam couldn't download its update: the connection to Steam's servers "
                          "failed. Check your internet connection; Steam tries again when it "
                          "opens next.");
}

} // namespace hollisk
