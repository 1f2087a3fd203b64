#pragma once

#include <string_view>

namespace hollisk {

// Writes one whole line to standard output and flushes it at once: the window reads a child
// command's progress line by line while the command is still working.
void say(std::string_view line);

} // namespace hollisk
