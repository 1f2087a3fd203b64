/*
 * Keeps the latest look at a game's session and turns it into the window's sentences. A following
 * begins in follow(), is copied out for the next look by following(), and comes back through
 * take(), which replaces the stored one whole.
 */
#include "App/GameFollower.h"

#include "Core/Runtime.h"

namespace hollisk {

void GameFollower::follow(const Runtime& runtime, Clock::time_point now) {
    const auto format = loadGameLogFormat(runtime.resources(), runtime.profile().id);
    if (!format) return stop();
    // Each following gets a new id: once 2 has replaced 1, a late look carrying id 1 fails the
    // comparison in take().
    following_ = GameFollowing::start(++followings_, runtime, *format, now);
    emit changed();
}

void GameFollower::stop() {
    if (!following_) return;
    following_.reset();
    emit changed();
}

std::optional<GameFollowing> GameFollower::following() const {
    // A following that is over gets no further looks but stays stored, so ending() can still
    // describe it.
    if (!active()) return std::nullopt;
    return following_;
}

void GameFollower::take(const GameFollowing& following) {
    // A look that was under way when following stopped or started again is dropped.
    if (!following_ || following.id != following_->id) return;
    // A game that never showed leaves nothing to say.
    if (following.gaveUp) return stop();
    following_ = following;
    emit changed();
}

QString GameFollower::step() const {
    if (!following_ || !following_->running() || following_->log.step().empty()) return {};
    return QStringLiteral("Loading: %1…").arg(QString::fromStdString(following_->log.step()));
}

QString GameFollower::stall() const {
    if (!following_ || !following_->stalled()) return {};
    return QString::fromStdString(gameStallText(*following_));
}

QString GameFollower::ending() const {
    if (!following_ || !following_->session || !following_->session->ending) return {};
    const auto& session = *following_->session;
    if (*session.ending == GameEnding::clean) return {};
    auto text = QStringLiteral("The game's last session ended: %1.")
                    .arg(QString::fromStdString(endingText(*session.ending)));
    // Filled in separately and then appended, so a "%1" inside the first sentence's text could not
    // take this argument.
    if (!session.lastStep.empty())
        text += QStringLiteral(" Its last loading step was \"%1\".")
                    .arg(QString::fromStdString(session.lastStep));
    return text;
}

} // namespace hollisk
