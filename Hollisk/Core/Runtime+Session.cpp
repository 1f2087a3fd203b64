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
    run(wineserver, {"-k"}, env, 20, {0, 1});
    run(wineserver, {"-w"}, env, 30);

    // The server is gone and its clients were killed; the last ones may take a moment to vanish.
    // What still runs from the data root was never this server's (an older engine's session,
    // say): the user has to hear that rather than a success.
    const auto deadline = steady_clock::now() + seconds(5);
    auto left = liveEngineProcesses(root_);
    while (!left.empty() && steady_clock::now() < deadline) {
        std::this_thread::sleep_for(milliseconds(100));
        left = liveEngineProcesses(root_);
    }
    if (!left.empty()) {
        std::vector<std::string> names;
        for (const auto& name : left)
            if (std::ranges::find(names, name) == names.end()) names.push_back(name);
        std::string list;
        for (const auto& name : names) list += (list.empty() ? "" : ", ") + name;
        throw Failure("Steam or the game could not be stopped; these of its processes are still "
                      "running: " + list + ". Quit Steam from its own window, then try again.");
    }
    say("Only Vantry's game and Steam environment were stopped.");
}

} // namespace hollisk
