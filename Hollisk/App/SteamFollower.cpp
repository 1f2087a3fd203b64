/*
 * Holds one SteamFollowing as a value and works out the state and the texts from it each time they
 * are asked for. following() lends a copy out for the next look, and take() puts the looked-at
 * copy back in its place. follow() numbers each following, which is how take() tells a current
 * copy from a stale one. All the properties notify through the one changed() signal, so each
 * accepted look makes the page read them again.
 */
#include "App/SteamFollower.h"

#include "App/DownloadProgress.h"
#include "Core/SteamRemedy.h"

namespace hollisk {

namespace {

// The log's amounts are multiplied by this before amountText() gets them; progress() leaves it
// out, since it cancels in a ratio.
constexpr std::uintmax_t kilobyte = 1024;

} // namespace

void SteamFollower::follow(const std::filesystem::path& logFile, Clock::time_point now) {
    // The counter goes up here and stop() leaves it alone, so a number never comes back: after
    // follow, stop and follow the held id is 2, and a late look with id 1 no longer matches.
    following_ = SteamFollowing::start(++followings_, logFile, limits_, now);
    emit changed();
}

void SteamFollower::stop() {
    if (!following_) return;
    following_.reset();
    emit changed();
}

std::optional<SteamFollowing> SteamFollower::following() const {
    // A following that is over is not lent out again but stays in following_, so failure() and
    // fault() can still speak of it.
    if (!following_ || following_->over()) return std::nullopt;
    return following_;
}

void SteamFollower::take(const SteamFollowing& following) {
    // A look that was under way when following stopped or started again is dropped.
    if (!following_ || following.id != following_->id) return;
    following_ = following;
    emit changed();
}

void SteamFollower::setRemedy(std::optional<std::size_t> remedy) {
    if (remedy == remedy_) return;
    remedy_ = remedy;
    emit changed();
}

SteamFollower::State SteamFollower::state() const {
    // The order decides: an update that is over is Idle whatever its log says, and a finished log
    // is Starting even though it has progress. Progress together with a failure is Idle, which
    // leaves the page to failure().
    if (!following_ || following_->updateOver) return State::Idle;
    const auto& log = following_->log;
    if (log.done()) return State::Starting;
    if (log.progress() && !log.failed()) return State::Updating;
    return State::Idle;
}

QVariant SteamFollower::progress() const {
    if (state() != State::Updating) return {};
    const auto progress = *following_->log.progress();
    // Divided as doubles, since whole numbers would give 0 until the end: 300 of 1200 is 0.25.
    return static_cast<double>(progress.received) / static_cast<double>(progress.total);
}

QString SteamFollower::progressText() const {
    if (state() != State::Updating) return {};
    const auto progress = *following_->log.progress();
    const auto& [since, from] = *following_->rateStart;
    // The rate counts only what came since rateStart: from 1000 to 5000 in 8 seconds is 4000
    // kilobytes, or 500 a second. The time is the look's own, not the clock's now.
    return amountText(progress.received * kilobyte, progress.total * kilobyte,
                      std::chrono::duration<double>(following_->at - since).count(),
                      (progress.received - from) * kilobyte);
}

QString SteamFollower::stall() const {
    // Measured between the last line and the latest look, so the note can appear only when a look
    // is taken; a gap of exactly stallAfter_ already counts.
    if (state() != State::Updating || following_->at - following_->lastLine < stallAfter_)
        return {};
    return QStringLiteral("Steam's update hasn't moved for a few minutes. Keep Steam open; if it "
                          "stays stuck, check your internet connection, then quit Steam and "
                          "choose Open Steam.");
}

QString SteamFollower::failure() const {
    if (!following_ || !following_->log.failed()) return {};
    return QStringLiteral("Steam couldn't download its update: the connection to Steam's servers "
                          "failed. Check your internet connection; Steam tries again when it "
                          "opens next.");
}

QString SteamFollower::fault() const {
    if (!following_ || following_->watch.state() != SteamState::fault) return {};
    return QString::fromUtf8(faultText(*following_->watch.fault()));
}

QString SteamFollower::remedy() const {
    // The index comes from outside, so one past the table gives the empty text of a plain start.
    if (!remedy_ || *remedy_ >= steamRemedies().size()) return {};
    return QString::fromUtf8(steamRemedies()[*remedy_].said);
}

} // namespace hollisk
