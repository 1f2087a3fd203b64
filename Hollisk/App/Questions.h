#pragma once

#include "Updates/Prompt.h"

#include <QString>

namespace hollisk {

// The window model's questions before a step the user may regret. The asker sets the reply.
namespace questions {

// Closing the game's Steam session: Cancel is the default button.
Prompt closeSession();
// Setting Windows and Steam up again for the game called `title`: Cancel is the default button.
Prompt reset(const QString& title);
// Closing the open Steam to start the game called `title` with the optimizations `on` or off,
// when Steam runs the other way.
Prompt restartForOptimizations(const QString& title, bool on);
// Using the earlier launcher's Steam setup instead of a new one.
Prompt reuseSetup();

} // namespace questions

} // namespace hollisk
