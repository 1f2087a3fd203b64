#include "App/LaterStarts.h"

#include "App/LibraryModel.h"
#include "App/UpdateCoordinator.h"
#include "Core/DataRoot.h"
#include "Core/Failure.h"

#include <algorithm>

namespace hollisk {

QString LaterStarts::open(const SingleInstance::OpenRequest& request) const {
    const auto cannotOpen = [this](const QString& why) {
        window_.tell(QStringLiteral("Vantry couldn't open"), why);
        return why;
    };
    const auto profile = std::ranges::find(profiles_, request.game.toStdString(), &GameProfile::id);
    if (profile == profiles_.end())
        return cannotOpen(
            QStringLiteral("Vantry has no game called \u201c%1\u201d.").arg(request.game));
    std::optional<std::filesystem::path> root;
    if (request.dataRoot) {
        const auto text = request.dataRoot->toStdString();
        try {
            // A relative folder would be taken from this window's working folder, not the
            // asker's: the asker sends it whole.
            if (!text.empty() && !std::filesystem::path(text).is_absolute())
                throw Failure("Vantry can't use the data folder " + text + ": give its full path.");
            root = dataRootArgument(text);
            requireSeparateDataRoot(*root, window_.model.host(), profiles_, profile->id);
        } catch (const std::exception& error) {
            return cannotOpen(QString::fromUtf8(error.what()));
        }
    }
    if (window_.model.shows(*profile, root)) return {}; // already there: only brought forward
    if (const auto why = busy(); !why.isEmpty()) {
        window_.tell(QStringLiteral("Vantry can't switch now"), why);
        return why;
    }
    window_.model.openWith(*profile, root);
    return {};
}

QString LaterStarts::busy() const {
    // Switching under a running step, an installing update or an open question would leave
    // them working on, or answered for, another folder than the one shown.
    if (window_.model.busy())
        return QStringLiteral("Vantry is still working on a step. Let it finish, then open it "
                              "again with the game or data folder you want.");
    if (window_.updates.installing())
        return QStringLiteral("Vantry is installing an update. Open it again once it has "
                              "restarted.");
    if (window_.questionOpen())
        return QStringLiteral("Vantry is waiting for your answer to its question. Answer it, "
                              "then open Vantry again with the game or data folder you want.");
    return {};
}

} // namespace hollisk
