#pragma once

#include <QLoggingCategory>

namespace hollisk {

// The window side's logging categories (QT_LOGGING_RULES="vantry.*=true" shows them all).
Q_DECLARE_LOGGING_CATEGORY(lcWindow)       // "vantry.window": the model and its actions
Q_DECLARE_LOGGING_CATEGORY(lcUpdates)      // "vantry.updates": the update coordinator
Q_DECLARE_LOGGING_CATEGORY(lcSingleWindow) // "vantry.instance": the one window per user

} // namespace hollisk
