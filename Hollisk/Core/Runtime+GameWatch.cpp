/*
 * Follows a running game from the terminal and reports how its last session ended. The watch polls
 * the process table at a fixed interval, hands each look to one GameFollowing object, and turns
 * changes in that object's state into messages until it is over. The later summary doesn't use
 * that object: it reads the recorded sessions back from the data folder.
 */
#include "Core/DataFolderNames.h"
#include "Core/Failure.h"
#include "Core/GameFollowing.h"
#include "Core/GameSessions.h"
#include "Core/LibrarySnapshot.h"
#include "Core/Runtime.h"
#include "Core/Say.h"
#include "Core/TimeLimits.h"
#include "Platform/ProcessTable.h"

#include <string>
#include <thread>

namespace hollisk {

namespace {

using Clock = std::chrono::steady_clock;

// Whole minutes, rounded down: 90 seconds gives "1".
std::string minutes(std::chrono::milliseconds span) {
    return std::to_string(std::chrono::duration_cast<std::chrono::minutes>(span).count());
}

} // namespace

void Runtime::watchGame(const std::optional<GameLogFormat>& format) const {
    const auto used = format ? format : loadGameLogFormat(resources_, profile_.id);
    if (!used) throw Failure("Vantry does not know where " + profile_.title + " writes its log.");
    auto following = GameFollowing::start(1, *this, *used, Clock::now());
    say("Watching " + profile_.title + " until it closes…");
    std::string step;
    bool stallSaid = false;
    while (!following.over()) {
        std::this_thread::sleep_for(limits::gameWatchInterval);
        try {
            // The library is inspected for its build ID only until a session exists; later looks
            // pass an empty string.
            following.look(*this, sessionProcesses(root_), Clock::now(),
                           following.session ? "" : LibrarySnapshot::inspect(*this).update.buildID);
        } catch (const ProcessTableUnreadable&) {
            continue; // no look this time rather than a game taken for gone
        }
        // An empty step leaves the last one remembered, so A, empty, A is said once.
        if (following.log.step() != step && !following.log.step().empty()) {
            step = following.log.step();
            say("Loading: " + step + "…");
        }
        // Tracks both directions, so a stall that clears and returns is said again.
        if (following.stalled() != stallSaid) {
            stallSaid = following.stalled();
            if (stallSaid) say(gameStallText(following));
        }
    }
    if (following.gaveUp)
        throw Failure(profile_.title + " did not start within " + minutes(following.appearing) +
                      " minutes.");
    // Relies on over() without gaveUp meaning that both the session and its ending are set.
    const auto ending = *following.session->ending;
    say("The game's session ended: " + endingText(ending) + ".");
    if (ending != GameEnding::clean && ending != GameEnding::killed)
        throw Failure(profile_.title + " did not quit normally (" +
                      std::string(endingName(ending)) +
                      "). Save a report (the command \"report\") to see what it was doing.");
}

void Runtime::sayLastGameSession() const {
    const auto sessions = readGameSessions(root_ / names::gameSessions);
    if (sessions.empty()) return;
    const auto& last = sessions.back();
    // A session without a recorded ending must return here, since the ending is dereferenced
    // below.
    if (!last.ending) {
        say("The game's last session has not ended yet.");
        return;
    }
    say("The game's last session ended: " + endingText(*last.ending) +
        (last.lastStep.empty() ? std::string() : " (last loading step: " + last.lastStep + ")") +
        ".");
}

} // namespace hollisk
