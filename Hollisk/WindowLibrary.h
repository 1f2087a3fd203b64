#pragma once

#include "Core/CommandLine.h"
#include "Platform/Host.h"

#include <optional>
#include <string>

namespace hollisk {

// The window side lives in a library of its own (Contents/Frameworks), loaded only when the
// window is wanted: commands start without the window toolkit.
int runWindowFromLibrary(const Host& host, int& argc, char** argv, const Entry& entry,
                         const std::optional<std::string>& preview);
int reportCannotOpenFromLibrary(const Host& host, int& argc, char** argv,
                                const std::string& reason);

} // namespace hollisk
