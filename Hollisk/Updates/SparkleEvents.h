#pragma once

#include "Updates/Updater.h"

#include <optional>

namespace hollisk {

// Sparkle's delegate calls as the application's delegate must hear them. Sparkle ends a check
// that found nothing by aborting with SUNoUpdateError, after updaterDidNotFindUpdate:, and
// hands the same error to the end of the cycle. That is no failure: the status must end as
// "no update", as the feed updater's does, not as a check that failed. Nor is
// SUInstallationCanceledError (the user cancelled the authorisation to install): the attempt
// ends as an abort does, releasing what it held, and the update found stays on offer. Kept
// apart from the Objective-C glue (SparkleUpdater.mm) so that it is built and tested on every
// OS.
class SparkleEvents {
  public:
    // SUSparkleErrorDomain and SUNoUpdateError, as Sparkle's SUErrors.h declares them.
    static constexpr const char* errorDomain = "SUSparkleErrorDomain";
    static constexpr int noUpdateError = 1001;
    static constexpr int installationCanceledError = 4007;

    explicit SparkleEvents(UpdaterDelegate& target) : target_(target) {}

    static bool isNoUpdate(const UpdateError& error);

    void didFindValidUpdate(const UpdateItem& item);
    void didNotFindUpdate();
    void didAbort(const UpdateError& error);
    void didFinishUpdateCycle(UpdateCheck check, const std::optional<UpdateError>& error);

  private:
    UpdaterDelegate& target_;
    bool toldNoUpdate_ = false;       // in the cycle under way
    std::optional<UpdateItem> found_; // the update last found
};

} // namespace hollisk
