#pragma once

#include "App/UpdateCoordinator.h"
#include "Core/CommandLine.h"

#include <optional>
#include <string>

namespace hollisk {

// Runs the window application until it quits; returns the process's exit status. `updater`
// makes the application's updater (a test passes one with its own feed).
int runWindow(int& argc, char** argv, const Entry& entry, std::optional<std::string> preview,
              UpdateCoordinator::Factory updater = makeStandardUpdater);

// Tells the user the game catalog could not be loaded: an alert where a display exists,
// otherwise standard error. Returns the exit status, 1.
int reportCannotOpen(int& argc, char** argv, const std::string& reason);

} // namespace hollisk
