#include "App/Questions.h"

namespace hollisk::questions {

namespace {

// Going on ends something the user may lose.
Prompt destructive(QString message, QString informative, QString confirm) {
    return {.message = std::move(message),
            .informative = std::move(informative),
            .confirm = std::move(confirm),
            .cancel = QStringLiteral("Cancel"),
            .confirmIsDefault = false,
            .destructive = true};
}

} // namespace

Prompt closeSession() {
    return destructive(QStringLiteral("Close this game's Steam session?"),
                       QStringLiteral("Save and exit your game first. Continuing will close its "
                                      "game and Steam processes, and unsaved progress will be "
                                      "lost."),
                       QStringLiteral("Close session"));
}

Prompt reset(const QString& title) {
    return destructive(QStringLiteral("Reset Windows and Steam for ") + title + QStringLiteral("?"),
                       QStringLiteral("Your installed game, your saves and your Steam sign-in "
                                      "are kept. Steam is installed again; this takes a few "
                                      "minutes."),
                       QStringLiteral("Reset"));
}

Prompt restartForOptimizations(const QString& title, bool on) {
    const QString with = on ? QStringLiteral("with") : QStringLiteral("without");
    return {.message = QStringLiteral("Restart Steam ") + with + QStringLiteral(" optimizations?"),
            .informative = QStringLiteral("Steam is open with the optimizations ") +
                           (on ? QStringLiteral("off") : QStringLiteral("on")) +
                           QStringLiteral(". Vantry closes Steam and opens it again to start ") +
                           title + QStringLiteral(" ") + with +
                           QStringLiteral(" them. A download in Steam pauses until Steam is "
                                          "back."),
            .confirm = QStringLiteral("Restart Steam"),
            .cancel = QStringLiteral("Cancel")};
}

Prompt reuseSetup() {
    return {.message = QStringLiteral("Use your existing Steam setup?"),
            .informative = QStringLiteral(
                "Vantry will use the same Steam account, installed game and saves as Pellmora. "
                "Close the old launcher before using this one. No files will be moved or "
                "deleted."),
            .confirm = QStringLiteral("Use existing setup"),
            .cancel = QStringLiteral("Cancel")};
}

} // namespace hollisk::questions
