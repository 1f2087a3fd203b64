#include "Updates/SparkleEvents.h"

namespace hollisk {

bool SparkleEvents::isNoUpdate(const UpdateError& error) {
    return error.domain == QLatin1String(errorDomain) && error.code == noUpdateError;
}

void SparkleEvents::didFindValidUpdate(const UpdateItem& item) {
    found_ = item;
    target_.didFindValidUpdate(item);
}

void SparkleEvents::didNotFindUpdate() {
    found_.reset();
    toldNoUpdate_ = true;
    target_.didNotFindUpdate();
}

void SparkleEvents::didAbort(const UpdateError& error) {
    const bool canceled =
        error.domain == QLatin1String(errorDomain) && error.code == installationCanceledError;
    if (canceled && found_) {
        // The abort lets go of what the installation held; the update is on offer again.
        target_.didAbort(error);
        return target_.didFindValidUpdate(*found_);
    }
    if (!isNoUpdate(error)) return target_.didAbort(error);
    // Said once per cycle, also when Sparkle skipped updaterDidNotFindUpdate:.
    if (!toldNoUpdate_) didNotFindUpdate();
}

void SparkleEvents::didFinishUpdateCycle(UpdateCheck check,
                                         const std::optional<UpdateError>& error) {
    const bool noUpdate = error && isNoUpdate(*error);
    if (noUpdate && !toldNoUpdate_) target_.didNotFindUpdate();
    toldNoUpdate_ = false;
    target_.didFinishUpdateCycle(check, noUpdate ? std::nullopt : error);
}

} // namespace hollisk
