/*
 * Turns the arguments into an Entry, then hands it to a command or to the window. The game catalog
 * loads first, because both the choice of game and the data root check need it.
 */
#include "Core/Command.h"
#include "Core/CommandLine.h"
#include "Core/DataRoot.h"
#include "Core/Failure.h"
#include "Core/Say.h"
#include "Platform/Host.h"
#include "WindowLibrary.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace hollisk;

namespace {

// A command cannot show an alert (nothing would ever dismiss it), so its catalog failure goes
// to standard error with the alert's own two texts.
int cannotOpenCommand(const std::string& reason) {
    std::fprintf(stderr, "Vantry couldn't open\n%s\n", reason.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const Host host = Host::current();
    // Read before the catalog loads, since its presence decides whether a catalog or data root
    // failure is printed or goes to the window library.
    const auto action = argument(arguments, "--command");

    Entry entry;
    const auto game = argument(arguments, "--game").value_or("aoe4");
    try {
        entry.profiles = GameProfile::load(host.resources());
    } catch (const std::exception& error) {
        return action ? cannotOpenCommand(error.what())
                      : reportCannotOpenFromLibrary(host, argc, argv, error.what());
    }
    const auto profile = std::ranges::find(entry.profiles, game, &GameProfile::id);
    // Without --game the id looked up is aoe4; an id missing from the catalog ends with status 1
    // in both modes.
    if (profile == entry.profiles.end()) {
        say("Unknown game");
        return 1;
    }
    entry.selectedProfile = *profile;
    try {
        if (auto root = argument(arguments, "--data-root")) {
            entry.overrideRoot = dataRootArgument(*root);
            // The root is already stored in entry, but a Failure thrown here returns before entry
            // is used.
            requireSeparateDataRoot(*entry.overrideRoot, host, entry.profiles, game);
        }
    } catch (const Failure& failure) {
        if (!action) return reportCannotOpenFromLibrary(host, argc, argv, failure.what());
        say(std::string("ERROR: ") + failure.what());
        return 1;
    }

    if (!action)
        return runWindowFromLibrary(host, argc, argv, entry,
                                    argument(arguments, "--preview-state"));
    return runCommand(*action, entry, hasFlag(arguments, "--hud"), host);
}
