#include "Core/Log.h"

#include "Base/FullTransfer.h"

#include <mutex>
#include <set>
#include <string>
#include <unistd.h>

namespace hollisk {

namespace {

// Beyond this many different lines a process keeps no more: something fails all over, and the
// first lines already say what.
constexpr size_t distinctLines = 200;

std::string_view categoryName(LogCategory category) {
    switch (category) {
    case LogCategory::files:
        return "files";
    case LogCategory::processes:
        return "processes";
    case LogCategory::session:
        return "session";
    case LogCategory::host:
        return "host";
    case LogCategory::updates:
        return "updates";
    }
    return "other";
}

} // namespace

void logFailure(LogCategory category, std::string_view what) {
    std::string line(categoryName(category));
    line.append(": ").append(what);
    // One line, whatever the failure's own text holds.
    for (auto& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    line.push_back('\n');

    static std::mutex lock; // both branches of sideBySide may log
    static std::set<std::string> written;
    const std::scoped_lock guard(lock);
    if (written.size() == distinctLines || !written.insert(line).second) return;
    // A closed or vanished standard error loses the line, never the command.
    writeFully(STDERR_FILENO, line.data(), line.size());
}

} // namespace hollisk
