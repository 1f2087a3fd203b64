#include "Failure.h"
#include "Runtime.h"
#include "Say.h"
#include "SessionTracking.h"

#include <algorithm>
#include <thread>

namespace hollisk {

bool Runtime::running() const {
    // Every process of a session runs an engine executable from inside the data root: the
    // server, Wine's services, and Steam and the game under the engine's loader. The process
    // table answers in about a millisecond, where asking the server to wait for its own exit
    // cost a fixed 1.5 s on every launch. Our own Wine steps leave no server behind (`settle`),
    // so whatever is found belongs to a real session.
    return hasLiveEngine(root_);
}

void Runtime::settle() const {
    // Wine's server and services stay up for seconds after the last program of the prefix
    // ends. Bounded: a session someone starts meanwhile keeps its server, and is a real one.
    if (!exists(server())) return;
    try {
        run(server(), {"-w"}, environment(false, false), 20);
    } catch (const TimedOut&) {
    }
}

void Runtime::requireIdle() const {
    if (running())
        throw Failure("Save and close AoE IV and this app's Steam client before setting up or "
                      "repairing the environment.");
}

void Runtime::stop() const {
    using namespace std::chrono;
    const auto wineserver = server();
    if (!exists(wineserver)) return;
    const auto env = environment(false, true);
    // "-k" ends the server and every program attached to it. A program still starting up when
    // its server went (or before one ran) never hears of it and hangs for good, and a session
    // started by an older engine is another server's: nothing but this game runs from inside
    // its data root, so whatever is left there is ended by hand, then asked about again.
    const auto deadline = steady_clock::now() + seconds(30);
    for (;;) {
        run(wineserver, {"-k"}, env, 20, {0, 1});
        try {
            run(wineserver, {"-w"}, env, 10);
        } catch (const TimedOut&) {
            // A server that a starting program brought up after "-k": ended below, or next round.
        }
        const auto left = liveEngineProcesses(root_);
        if (left.empty()) break;
        if (steady_clock::now() >= deadline) {
            std::vector<std::string> names;
            for (const auto& process : left)
                if (std::ranges::find(names, process.name) == names.end())
                    names.push_back(process.name);
            std::string list;
            for (const auto& name : names) list += (list.empty() ? "" : ", ") + name;
            throw Failure("Steam or the game could not be stopped; these of its processes are "
                          "still running: " + list + ". Quit Steam from its own window, then try "
                          "again.");
        }
        killLiveEngineProcesses(root_);
        std::this_thread::sleep_for(milliseconds(200));
    }
    say("Only Vantry's game and Steam environment were stopped.");
}

} // namespace hollisk
