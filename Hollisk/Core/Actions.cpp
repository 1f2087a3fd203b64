/*
 * Maps each command word to an id, a description, the way it uses the data folder and the work it
 * runs. Callers find a row by its word with findAction() or by its id with entryOf(), then run its
 * work with a Runtime and the options. The rows hold little logic of their own: they call the
 * Runtime, and only the order of those calls and the arguments are settled here. sayActions()
 * prints the same table, so a new row shows up in the help by itself.
 */
#include "Core/Actions.h"

#include "Core/DataFolderNames.h"
#include "Core/Failure.h"
#include "Core/GameSettings.h"
#include "Core/SteamWatch.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iostream>
#include <string>

namespace hollisk {

namespace {

// Tests only that the marker exists under the data folder's root, not what is in it. It throws
// rather than returning a result, so a row that calls it first does nothing else when the marker
// is absent.
void requireLicenseAccepted(const Runtime& runtime) {
    if (!Runtime::exists(runtime.root() / names::licenseAccepted))
        throw Failure("Please review the setup license in Vantry first.");
}

// Stands in most rows, also in those that mainly look, such as check. The exceptions are
// game-watch and watch, which follow, and report, which only reads.
const DataFolderUse changes = DataFolderUse::changes;

// An action that changes one of the game settings and keeps the other.
ActionWork choosing(void (*change)(GameSettings&)) {
    // The pointer is captured by value, so the work stays valid after choosing() returns. It has
    // to be a plain function pointer's worth of code: the lambdas passed in the table capture
    // nothing, which is what lets them convert.
    return [change](const Runtime& runtime, const ActionOptions&) {
        // The settings are read when the action runs, not when the table is built, and written
        // back whole. With Command as Ctrl on and Retina off, retina-on changes the copy to both
        // on and stores that; starting from fresh settings instead would lose the Command choice.
        auto settings = runtime.gameSettings();
        change(settings);
        runtime.chooseGameSettings(settings);
    };
}

// The array takes its length from the rows, so adding one needs no count changed. Rows stand in
// alphabetical order of their command, which is the order sayActions() prints; the searches go
// from the front and do not depend on it. Commands and ids must each be unique, because a search
// stops at the first match and a second row would never be reached.
const std::array table = {
    ActionEntry{Action::check, "check",
                "Checks this machine, then reports the data folder, the engine version and what "
                "is installed.",
                changes, [](const Runtime& runtime, const ActionOptions&) { runtime.check(); }},
    ActionEntry{Action::commandAsCommand, "command-as-command",
                "Gives the Command and Option keys their Mac meaning in the game again.", changes,
                choosing([](GameSettings& settings) { settings.commandIsCtrl = false; })},
    ActionEntry{Action::commandAsCtrl, "command-as-ctrl",
                "Makes Command work as Ctrl and Option as Alt in the game.", changes,
                choosing([](GameSettings& settings) { settings.commandIsCtrl = true; })},
    ActionEntry{Action::gameWatch, "game-watch",
                "Follows the game until it closes, saying its loading steps, a stall and how it "
                "ended.",
                DataFolderUse::follows,
                [](const Runtime& runtime, const ActionOptions&) { runtime.watchGame(); }},
    ActionEntry{Action::install, "install", "Opens Steam at the game's installation.", changes,
                [](const Runtime& runtime, const ActionOptions& options) {
                    runtime.openSteam(runtime.steamStart(SteamStart::Open::install, options.hud));
                }},
    ActionEntry{Action::plainStart, "plain-start",
                "Forgets the remedy in force: Steam starts as usual again.", changes,
                [](const Runtime& runtime, const ActionOptions&) { runtime.plainSteamStart(); }},
    ActionEntry{Action::play, "play",
                "Checks the game executable's digest, then asks Steam to launch the game.", changes,
                [](const Runtime& runtime, const ActionOptions& options) {
                    runtime.openSteam(runtime.steamStart(SteamStart::Open::play, options.hud));
                }},
    ActionEntry{Action::playPlain, "play-plain",
                "Asks Steam to launch the game without the optimizations, for a game build they "
                "were not validated for; restarts a Steam session that runs with them.",
                changes,
                [](const Runtime& runtime, const ActionOptions& options) {
                    // The last argument is what sets this row apart from play, which leaves it at
                    // its default; the rest of the start is the same.
                    runtime.openSteam(
                        runtime.steamStart(SteamStart::Open::play, options.hud, false));
                }},
    ActionEntry{Action::prepare, "prepare",
                "Downloads the graphics package, installs the Wine engine and creates the Wine "
                "prefix.",
                changes, [](const Runtime& runtime, const ActionOptions&) { runtime.prepare(); }},
    ActionEntry{Action::report, "report",
                "Writes a report for a support request to the Downloads folder.",
                DataFolderUse::onlyReads,
                [](const Runtime& runtime, const ActionOptions&) { runtime.report(); }},
    ActionEntry{Action::reset, "reset",
                "Reinstalls Windows and Steam, keeping the installed games, the sign-in and the "
                "saves.",
                changes,
                [](const Runtime& runtime, const ActionOptions& options) {
                    // Comes before the reset so that a refusal leaves the installation as it was.
                    requireLicenseAccepted(runtime);
                    runtime.reset(options.hud);
                }},
    ActionEntry{Action::restartSteam, "restart-steam",
                "Ends the session and opens Steam again with the next remedy for a Steam that "
                "does not open.",
                changes,
                [](const Runtime& runtime, const ActionOptions& options) {
                    // Takes no remedy from here: the row passes on only the display option, and
                    // the choice of the next remedy is left to the Runtime.
                    runtime.restartSteam(options.hud);
                }},
    ActionEntry{Action::retinaOff, "retina-off",
                "Draws the game at half the display's resolution again, for speed.", changes,
                choosing([](GameSettings& settings) { settings.retina = false; })},
    ActionEntry{Action::retinaOn, "retina-on",
                "Draws the game at the display's full resolution: sharper, but slower.", changes,
                choosing([](GameSettings& settings) { settings.retina = true; })},
    ActionEntry{Action::setup, "setup", "Prepares, then installs Windows Steam and opens it.",
                changes,
                [](const Runtime& runtime, const ActionOptions& options) {
                    // The order matters: the license is tested before anything is downloaded, and
                    // the engine and the Wine prefix must be there before Windows Steam can be
                    // installed into them. An exception from one step skips those after it.
                    requireLicenseAccepted(runtime);
                    runtime.prepare();
                    runtime.installSteam(options.hud);
                }},
    ActionEntry{Action::steam, "steam", "Opens Steam in the background.", changes,
                [](const Runtime& runtime, const ActionOptions& options) {
                    runtime.openSteam(runtime.steamStart(SteamStart::Open::library, options.hud));
                }},
    ActionEntry{Action::stop, "stop", "Ends this game's session.", changes,
                [](const Runtime& runtime, const ActionOptions&) { runtime.stop(); }},
    ActionEntry{Action::watch, "watch",
                "Follows the running Steam session until Steam's window is open or a fault is "
                "seen.",
                DataFolderUse::follows,
                [](const Runtime& runtime, const ActionOptions&) { runtime.watchSteam({}); }},
};

} // namespace

// A view of the table itself, not a copy; it stays valid for as long as the program runs.
std::span<const ActionEntry> actions() {
    return table;
}

// The word must match exactly, case included: "play" finds its row, while "Play" or "pla" gives
// null, which the caller must test for. The pointer leads into the table and is not to be deleted.
const ActionEntry* findAction(std::string_view command) {
    const auto found = std::ranges::find(table, command, &ActionEntry::command);
    return found == table.end() ? nullptr : &*found;
}

// Needs a row for every id it is given: the result is used without a test for the end of the
// table, so a new Action must get its row before anything asks for it here.
const ActionEntry& entryOf(Action id) {
    return *std::ranges::find(table, id, &ActionEntry::id);
}

void sayActions() {
    // The longest command must be known before the first line is written. It is command-as-command
    // with 18 letters, so "play" is followed by 18 - 4 + 2 = 16 spaces and every description
    // starts after 22 characters. As width is never less than a command's size, the unsigned
    // subtraction below cannot wrap round.
    std::size_t width = 0;
    for (const auto& entry : table)
        width = std::max(width, std::string_view(entry.command).size());
    std::string list = "Actions:\n";
    for (const auto& entry : table) {
        const std::string_view command = entry.command;
        list += "  " + std::string(command) + std::string(width - command.size() + 2, ' ') +
                entry.description + "\n";
    }
    // Standard error: a script that reads standard output gets the error line alone.
    std::cerr << list << std::flush;
}

} // namespace hollisk
