#include "App/Action.h"

#include <algorithm>
#include <array>

namespace hollisk {

namespace {

const QString steamOpening = QStringLiteral(
    "Steam is opening in a separate window. The first launch may take a few minutes while Steam "
    "updates.");

struct Row {
    Action action;
    ActionTexts texts;
};

Row row(Action action, const char* command, const char* working, QString done, bool startsSteam,
        bool noticeWaitsForSteam = false) {
    return {action,
            {QString::fromUtf8(command), QString::fromUtf8(working), std::move(done), startsSteam,
             noticeWaitsForSteam}};
}

} // namespace

const ActionTexts& textsOf(Action action) {
    static const std::array table = {
        row(Action::setup, "setup", "Preparing Steam…", steamOpening, true, true),
        row(Action::steam, "steam", "Opening Steam…", steamOpening, true, true),
        row(Action::install, "install", "Opening Steam…",
            QStringLiteral("In Steam, confirm Install and keep the suggested folder. You can "
                           "return here while the download finishes."),
            true),
        row(Action::play, "play", "Checking your game…",
            QStringLiteral("Your game is opening through Steam. If Steam asks for "
                           "confirmation, choose Play."),
            true),
        row(Action::check, "check", "Checking this Mac…",
            QStringLiteral("This Mac passed the compatibility checks."), false),
        row(Action::report, "report", "Saving a report…",
            QStringLiteral("Vantry saved a report in your Downloads folder. Attach it to your "
                           "message when you ask for help."),
            false),
        row(Action::stop, "stop", "Closing the session…",
            QStringLiteral("This game's Steam session has closed."), false),
        row(Action::reset, "reset", "Resetting Windows and Steam…",
            QStringLiteral("Windows and Steam were set up again, with your game, your saves and "
                           "your Steam sign-in. Steam is opening in a separate window."),
            true, true),
        row(Action::restartSteam, "restart-steam", "Restarting Steam…", steamOpening, true, true),
        row(Action::plainStart, "plain-start", "Saving…",
            QStringLiteral("Steam starts as usual from its next start."), false),
    };
    return std::ranges::find(table, action, &Row::action)->texts;
}

} // namespace hollisk
