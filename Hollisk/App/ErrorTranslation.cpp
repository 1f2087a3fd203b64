#include "App/LibraryModel.h"
#include "Core/FailurePhrases.h"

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
        phrases::freeOnThisDisk,      phrases::unusableDataFolder,
        phrases::notStopped,          phrases::wineTemporaryFolder,
        phrases::unreachableSession,  phrases::gameAndSaves,
        phrases::updatingComponents,  phrases::restartsForOptimizations,
        phrases::unreadableProcesses,
    };
    QString searched = output;
    if (const auto errorAt = output.lastIndexOf(QStringLiteral("ERROR: ")); errorAt >= 0) {
        searched = output.mid(errorAt + 7).section(QLatin1Char('\n'), 0, 0).trimmed();
        for (const char* phrase : selfExplaining)
            if (searched.contains(QString::fromUtf8(phrase))) return searched;
    }
    static const std::pair<const char*, const char*> phrases[] = {
        {phrases::oldMacOS,
         "This version needs macOS 26 or later. Update macOS in System Settings, then "
         "try again."},
        {phrases::noRosetta, "Rosetta is needed to run Steam. Open an Intel app and follow "
                             "Apple's installation prompt, then try again."},
        {phrases::incompatibleRosetta,
         "The gaming components aren't compatible with this Mac's current "
         "Rosetta version. Please contact support with the details below."},
        {phrases::unvalidatedGame, "Steam has installed a newer game version. A Vantry update is "
                                   "needed before this game can launch safely."},
        {phrases::changedDownload,
         "A download has changed since this app was released. Please get an "
         "updated Vantry app."},
        {phrases::busy, "Another setup or launch is in progress. Let it finish, then try again."},
        {phrases::alreadyInProgress,
         "Another setup or launch is in progress. Let it finish, then try "
         "again."},
        {phrases::saveAndClose, "Please save your game and exit Steam before preparing this setup "
                                "again."},
    };
    for (const auto& [phrase, message] : phrases)
        if (searched.contains(QString::fromUtf8(phrase))) return QString::fromUtf8(message);
    return QStringLiteral("We couldn't finish that step. Check your internet connection and try "
                          "again. Your completed downloads are kept.");
}

} // namespace hollisk
