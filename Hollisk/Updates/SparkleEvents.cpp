#include "Updates/SparkleEvents.h"

namespace hollisk {

bool SparkleEvents::isNoUpdate(const UpdateError& error) {
    return error.domain == QLatin1String(errorDomain) && error.code == noUpdateError;
}

void SparkleEvents::didNotFindUpdate() {
    toldNoUpdate_ = true;
    target_.didNotFindUpdate();
}

void SparkleEvents::didAbort(const UpdateError& error) {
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
