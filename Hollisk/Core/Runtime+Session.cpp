#include "Failure.h"
#include "Runtime.h"
#include "Say.h"

namespace hollisk {

bool Runtime::running() const {
    const auto wineserver = server();
    if (!exists(wineserver)) return false;
    try {
        // "-w" waits for this prefix's server to exit: still waiting means it is alive.
        run(wineserver, {"-w"}, environment(false, true), 1.5);
        return false;
    } catch (const TimedOut&) {
        return true;
    }
}

void Runtime::requireIdle() const {
    if (running())
        throw Failure("Save and close AoE IV and this app's Steam client before setting up or "
                      "repairing the environment.");
}

void Runtime::stop() const {
    const auto wineserver = server();
    if (!exists(wineserver)) return;
    const auto env = environment(false, true);
    run(wineserver, {"-k"}, env, 20, {0, 1});
    run(wineserver, {"-w"}, env, 30);
    say("Only Vantry's game and Steam environment were stopped.");
}

} // namespace hollisk
