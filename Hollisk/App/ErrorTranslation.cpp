#include "App/LibraryModel.h"

namespace hollisk {

// The command's last "ERROR: " line decides; the whole output is searched only when there is no
// such line (a crash, a program that could not start): a progress line or a path that happens to
// hold a phrase must not decide. Within the text searched the first phrase of the list found
// decides: the order settles overlaps, such as the macOS failure that also says "not been
// validated".
QString LibraryModel::friendlyError(const QString& output) {
    // Failures whose own sentence already tells the user what to do, with figures or names no
    // fixed text could hold, are shown as they are.
    static const char* const selfExplaining[] = {
        "free on this disk",         // how much is needed and free
        "can't use the data folder", // which folder, and why not
        "could not be stopped",      // which processes still run
        "Wine's temporary files in", // which folder, and who can remove it
        "can no longer reach it",    // the session cut off from its server
        "Your game and saves",       // a reset: where the kept game and saves wait
    };
    QString searched = output;
    if (const auto errorAt = output.lastIndexOf(QStringLiteral("ERROR: ")); errorAt >= 0) {
        searched = output.mid(errorAt + 7).section(QLatin1Char('\n'), 0, 0).trimmed();
        for (const char* phrase : selfExplaining)
            if (searched.contains(QString::fromUtf8(phrase))) return searched;
    }
    static const std::pair<const char*, const char*> phrases[] = {
        {"macOS 26", "This version needs macOS 26 or later. Update macOS in System Settings, then "
                     "try again."},
        {"Rosetta is required", "Rosetta is needed to run Steam. Open an Intel app and follow "
                                "Apple's installation prompt, then try again."},
        {"not compatible", "The gaming components aren't compatible with this Mac's current "
                           "Rosetta version. Please contact support with the details below."},
        {"not been validated", "Steam has installed a newer game version. A Vantry update is "
                               "needed before this game can launch safely."},
        {"differs from", "A download has changed since this app was released. Please get an "
                         "updated Vantry app."},
        {"another", "Another setup or launch is in progress. Let it finish, then try again."},
        {"already in progress", "Another setup or launch is in progress. Let it finish, then try "
                                "again."},
        {"Save and close", "Please save your game and exit Steam before preparing this setup "
                           "again."},
    };
    for (const auto& [phrase, message] : phrases)
        if (searched.contains(QString::fromUtf8(phrase))) return QString::fromUtf8(message);
    return QStringLiteral("We couldn't finish that step. Check your internet connection and try "
                          "again. Your completed downloads are kept.");
}

} // namespace hollisk
