#pragma once

#include "Core/CommandLine.h"
#include "Core/Sources.h"
#include "Platform/Host.h"

#include <string>

namespace hollisk {

// Performs one action on one game's data root under the update lease (shared) and the data
// root's "operation.lock" (exclusive, never waiting; an action that only reads the data root
// takes them itself, see Actions.h), prints the outcome and returns the exit status: 0 with nothing
// more printed, or 1 after one "ERROR: " line. The program always uses the compiled-in sources; a
// test's command process gives its own.
int runCommand(const std::string& action, const Entry& entry, bool hud, const Host& host,
               const Sources& sources = Sources::compiledIn());

} // namespace hollisk
