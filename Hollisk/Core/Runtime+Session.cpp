#include "Core/Failure.h"
#include "Core/FailurePhrases.h"
#include "Core/GameFollowing.h"
#include "Core/Log.h"
#include "Core/Runtime.h"
#include "Core/Say.h"
#include "Core/SessionTracking.h"
#include "Core/TimeLimits.h"

#include <algorithm>
#include <string>
#include <thread>

namespace hollisk {

namespace {

using namespace std::chrono_literals;

Failure notStopped(const std::vector<SessionProcess>& left) {
    std::vector<std::string> names;
    for (const auto& process : left)
        if (std::ranges::find(names, process.name) == names.end()) names.push_back(process.name);
    std::string list;
    for (const auto& name : names)
        list += (list.empty() ? "" : ", ") + name;
    return Failure(std::string("Steam or the game ") + phrases::notStopped +
                   "; these of its processes are still running: " + list +
                   ". Quit Steam from its own window, then try again.");
}

} // namespace

bool Runtime::running() const {
    // Read from the process table in about a millisecond. What Wine keeps up by itself for a
    // prefix (its server and services, for seconds after the last program, or for longer after
    // a killed command) is nothing the user has to close.
    return runsSomethingOfTheUser(sessionProcesses(root_));
}

void Runtime::settle() const {
    // Wine's server and services stay up for seconds after the last program of the prefix
    // ends. Bounded: a session someone starts meanwhile keeps its server, and is a real one.
    if (!exists(server())) return;
    try {
        run(server(), {"-w"}, environment(false, false), limits::serverSettling);
    } catch (const TimedOut&) {
        logFailure(LogCategory::session, "Wine's server was still running after the wait for it");
    }
}

std::vector<SessionProcess> Runtime::endSession() const {
    const auto deadline = std::chrono::steady_clock::now() + limits::sessionEnd;
    if (sessionProcesses(root_).empty()) return {};
    if (exists(server())) {
        // The server ends its programs and writes the registry. One that cannot be reached (its
        // temporary folder removed) or that hangs is ended by signal below.
        try {
            const auto env = environment(false, true);
            run(server(), {"-k"}, env, limits::serverKill, {0, 1});
            run(server(), {"-w"}, env, limits::serverEnd);
        } catch (const TimedOut&) {
            logFailure(LogCategory::session, "Wine's server did not end the session in time");
        } catch (const Failure& failure) {
            logFailure(LogCategory::session,
                       std::string("Wine's server did not end the session: ") + failure.what());
        }
    }
    // A program still starting when its server went may bring up a new one: asked again until
    // nothing is left or the time is up.
    for (;;) {
        auto left = sessionProcesses(root_);
        if (left.empty()) return left;
        left = endProcesses(std::move(left), limits::endGrace);
        if (std::chrono::steady_clock::now() >= deadline) return left;
    }
}

void Runtime::requireIdle() const {
    if (running())
        throw Failure(std::string(phrases::saveAndClose) +
                      " AoE IV and this app's Steam client before setting up or "
                      "repairing the environment.");
    // Only Wine's own housekeeping can be left: ended here instead of refusing.
    if (const auto left = endSession(); !left.empty()) throw notStopped(left);
}

void Runtime::requireReachableSession() const {
    std::vector<SessionProcess> servers;
    for (auto& process : sessionProcesses(root_))
        if (process.name == "wineserver") servers.push_back(std::move(process));
    if (servers.empty() || !exists(server())) return;
    // A client finds the prefix's server through Wine's temporary folder: asked to wait for the
    // server, it waits when it finds one and returns at once when it does not.
    try {
        run(server(), {"-w"}, environment(false, true), limits::serverReach);
    } catch (const TimedOut&) {
        return; // it found the server and waits for it: reachable
    } catch (const Failure&) {
        // It found no server: the answer, which the processes below decide on.
    }
    // A server that was just ending on its own is no obstacle.
    std::this_thread::sleep_for(500ms);
    if (std::ranges::all_of(servers, [](const SessionProcess& p) { return p.handle.ended(); }))
        return;
    throw Failure("Steam's session for " + profile_.title + " is still running, but Vantry " +
                  phrases::unreachableSession + ": Wine's temporary folder " +
                  host_.wineTemporary.string() +
                  " was removed. Use Close Steam session in Settings (or the command \"stop\"), "
                  "then try again.");
}

void Runtime::stop() const {
    try {
        const auto processes = sessionProcesses(root_);
        if (!exists(server()) && processes.empty()) return;
        // Before the game goes: its following must never see it gone without the mark.
        if (runsGame(processes, profile_)) markGameStopped(*this);
        if (const auto left = endSession(); !left.empty()) throw notStopped(left);
    } catch (const ProcessTableUnreadable& error) {
        // Without the table nothing tells the session from other programs, nor says it ended.
        logFailure(LogCategory::session, error.what());
        throw Failure(std::string("Vantry ") + phrases::unreadableProcesses +
                      ", so it can't tell whether Steam and the game have stopped. Quit Steam "
                      "from its own window, or restart your Mac, then try again.");
    }
    say("Only Vantry's game and Steam environment were stopped.");
}

} // namespace hollisk
