/*
 * Prints the state of the installation line by line, from the host and data folder through the
 * settings and past sessions to the game's build. Absent components are reported or passed over
 * rather than treated as errors, and the build is examined only when the game is there.
 */
#include "Core/DataFolderNames.h"
#include "Core/GameBuild.h"
#include "Core/GameSettings.h"
#include "Core/Runtime.h"
#include "Core/Say.h"
#include "Core/SteamObservations.h"
#include "Core/TimeLimits.h"

namespace hollisk {

namespace {

// Text of nothing but white space returns early, since substr would throw on npos. Otherwise both
// ends are cut: " a b " gives first 1 and last 3, so three characters, "a b".
std::string trimmed(const std::string& text) {
    constexpr const char* space = " \t\n\r\v\f";
    const auto first = text.find_first_not_of(space);
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

} // namespace

void Runtime::check() const {
    hostCheck();
    say("Data location: " + root_.string());
    if (const auto loader = wine(); exists(loader))
        say(trimmed(run(loader, {"--version"}, environment(false, false), limits::loaderVersion)));
    say(std::string("Runtime: ") + (exists(root_ / names::runtimeReady) ? "ready" : "not set up") +
        " | Steam: " + (exists(steam()) ? "installed" : "not installed") +
        " | AoE IV: " + (exists(game()) ? "installed" : "not installed"));
    const std::string waiting = gameSettingsWaiting() ? " (from Steam's next start)" : "";
    for (const auto& line : gameSettings().described())
        say(line + waiting);
    // The emptiness test guards back(), and an outcome that names no fault prints nothing.
    if (const auto seen = readObservations(observationsFile()); !seen.empty())
        if (const auto fault = faultNamed(seen.back().outcome))
            say("Steam's last session ended in a fault: " + std::string(faultText(*fault)));
    sayLastGameSession();
    if (!exists(game())) return;
    // The report's check, its logs moved out, leaves nothing in the data folder: not even the
    // digest's cache.
    const auto build = GameBuild::of(*this, !logs_);
    say(build.line());
    say(build.validated ? "Game version matches the optimized build."
                        : "Game update needs revalidation; optimized launch is blocked.");
    // Whether the build's imports resolve against the installed engine.
    if (exists(wine())) warnOfMissingImports();
}

} // namespace hollisk
