/*
 * Holds the wording the window shows while an action's command works and once it has succeeded, in
 * one constant table. Two helpers make its rows, with texts or without; the two public functions
 * only read it, one handing out the whole table and the other looking up a single action. The
 * table never changes once built, so spans and pointers into it stay good while the program runs.
 */
#include "App/ActionTexts.h"

#include <algorithm>
#include <array>
#include <utility>

namespace hollisk {

namespace {

// Has to stay above the table, which copies it: objects in one source file are initialized in the
// order of their definitions.
const QString steamOpening = QStringLiteral(
    "Steam is opening in a separate window. The first launch may take a few minutes while Steam "
    "updates.");

ActionTextsRow row(Action action, const char* working, QString done, bool startsSteam,
                   bool noticeWaitsForSteam = false) {
    // The labels hold characters beyond ASCII, such as the ellipsis, hence fromUtf8.
    return {action, ActionTexts{QString::fromUtf8(working), std::move(done), startsSteam,
                                noticeWaitsForSteam}};
}

// Offered on the command line alone.
ActionTextsRow commandLineOnly(Action action) {
    // No texts at all rather than empty ones, so that textsOf gives null.
    return {action, std::nullopt};
}

// The array takes its size from the rows, so adding one needs no count changed. Keep one row per
// action: textsOf stops at the first match.
const std::array table = {
    row(Action::setup, "Preparing Steam…", steamOpening, true, true),
    row(Action::steam, "Opening Steam…", steamOpening, true, true),
    row(Action::install, "Opening Steam…",
        QStringLiteral("In Steam, confirm Install and keep the suggested folder. You can return "
                       "here while the download finishes."),
        true),
    row(Action::play, "Checking your game…",
        QStringLiteral(
            "Your game is opening through Steam. If Steam asks for confirmation, choose Play."),
        true),
    row(Action::playPlain, "Checking your game…",
        QStringLiteral("Your game is opening through Steam without the optimizations. If Steam "
                       "asks for confirmation, choose Play."),
        true),
    row(Action::check, "Checking this Mac…",
        QStringLiteral("This Mac passed the compatibility checks."), false),
    row(Action::report, "Saving a report…",
        QStringLiteral("Vantry saved a report in your Downloads folder. Attach it to your message "
                       "when you ask for help."),
        false),
    row(Action::stop, "Closing the session…",
        QStringLiteral("This game's Steam session has closed."), false),
    row(Action::reset, "Resetting Windows and Steam…",
        QStringLiteral("Windows and Steam were set up again, with your game, your saves and your "
                       "Steam sign-in. Steam is opening in a separate window."),
        true, true),
    row(Action::restartSteam, "Restarting Steam…", steamOpening, true, true),
    row(Action::plainStart, "Saving…", QStringLiteral("Steam starts as usual from its next start."),
        false),
    row(Action::retinaOn, "Saving…",
        QStringLiteral("Sharper graphics are on from Steam's next start."), false),
    row(Action::retinaOff, "Saving…",
        QStringLiteral("Sharper graphics are off from Steam's next start."), false),
    row(Action::commandAsCtrl, "Saving…",
        QStringLiteral("⌘ Command works as Ctrl in the game from Steam's next start."), false),
    row(Action::commandAsCommand, "Saving…",
        QStringLiteral("⌘ Command keeps its Mac meaning from Steam's next start."), false),
    commandLineOnly(Action::prepare),
    commandLineOnly(Action::watch),
    commandLineOnly(Action::gameWatch),
};

} // namespace

// Rows without texts are included, so test a row's texts before reading them.
std::span<const ActionTextsRow> windowActions() {
    return table;
}

const ActionTexts* textsOf(Action action) {
    // Null covers both a missing row and a row without texts: Action::watch is found, yet gives
    // null. CommandRun::start uses the result untested, so an action started there needs texts.
    const auto found = std::ranges::find(table, action, &ActionTextsRow::action);
    return found == table.end() || !found->texts ? nullptr : &*found->texts;
}

} // namespace hollisk
