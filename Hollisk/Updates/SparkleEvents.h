#pragma once

#include "Updates/Updater.h"

#include <optional>

namespace hollisk {

// Sparkle's delegate calls as the application's delegate must hear them. Sparkle ends a check
// that found nothing by aborting with SUNoUpdateError, after updaterDidNotFindUpdate:, and
// hands the same error to the end of the cycle. That is no failure: the status must end as
// "no update", as the feed updater's does, not as a check that failed. Kept apart from the
// Objective-C glue (SparkleUpdater.mm) so that it is built and tested on every OS.
class SparkleEvents {
  public:
    // SUSparkleErrorDomain and SUNoUpdateError, as Sparkle's SUErrors.h declares them.
    static constexpr const char* errorDomain = "SUSparkleErrorDomain";
    static constexpr int noUpdateError = 1001;

    explicit SparkleEvents(UpdaterDelegate& target) : target_(target) {}

    static bool isNoUpdate(const UpdateError& error);

    void didNotFindUpdate();
    void didAbort(const UpdateError& error);
    void didFinishUpdateCycle(UpdateCheck check, const std::optional<UpdateError>& error);

  private:
    UpdaterDelegate& target_;
    bool toldNoUpdate_ = false; // in the cycle under way
};

} // namespace hollisk
