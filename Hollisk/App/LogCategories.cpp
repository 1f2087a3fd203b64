#include "App/LogCategories.h"

namespace hollisk {

Q_LOGGING_CATEGORY(lcWindow, "vantry.window")
Q_LOGGING_CATEGORY(lcUpdates, "vantry.updates")
Q_LOGGING_CATEGORY(lcSingleWindow, "vantry.instance")

} // namespace hollisk
