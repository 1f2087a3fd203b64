#pragma once

#include <string_view>

namespace hollisk {

// What a failure the program works around concerns; its name starts the log line.
enum class LogCategory { files, processes, session, host, updates };

// Records a failure that is worked around instead of reported: one line "<category>: <what>" on
// standard error, written whole with one call. Standard output carries the progress lines the
// window parses; the window reads both channels as one, line by line, and looks for its phrases
// and the last "ERROR: " line, which a whole line of another kind never breaks. The same line is
// written once per process, so a failure met on every poll of the window stays one line.
void logFailure(LogCategory category, std::string_view what);

} // namespace hollisk
