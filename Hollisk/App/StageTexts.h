#pragma once

#include "Core/LibrarySnapshot.h"

#include <QString>

namespace hollisk {

// What the Library page says of a game's stage: the setup guide's step, the status beside the
// title, and the main button's label and symbol.

// The setup guide's step: 0 setting up, 1 signing in, 2 installing and after.
int guideStep(GameStage stage);
bool playable(GameStage stage);
// "Setup needed" … "Running"; "Working on it" while a command works.
QString statusText(GameStage stage, bool busy);
// The main button's label: the working command's `activity` while `busy`, then "Opening your
// game…" while `launching`, otherwise what the button does at this stage.
QString primaryTitle(GameStage stage, bool busy, const QString& activity, bool launching);
QString primarySymbol(GameStage stage);

} // namespace hollisk
