/*
 * Runs one program to its end with its output going to a log file, which is read back once it
 * exits. The exit status then decides: an allowed one returns the text, another throws
 * ProgramFailed with the end of it. Running out of time throws TimedOut instead, which callers
 * such as settle() catch separately.
 */
#include "Base/FileDescriptor.h"
#include "Core/Child.h"
#include "Core/Failure.h"
#include "Core/Files.h"
#include "Core/Log.h"
#include "Core/Runtime.h"
#include "Core/SideBySide.h"
#include "Core/TimeLimits.h"
#include "Core/Utf8.h"
#include "Core/Uuid.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <thread>

namespace hollisk {

std::string Runtime::run(const path& executable, const std::vector<std::string>& arguments,
                         const std::optional<Environment>& env, std::chrono::milliseconds timeout,
                         const std::set<int>& allow,
                         const std::function<void()>& whileWaiting) const {
    using std::chrono::steady_clock;
    stopIfCancelled();
    createFolderAndParents(logs());
    const auto log = logs() / ("command-" + makeUUID() + ".log");
    // O_EXCL refuses a file that already exists, so no run writes into another's log.
    FileDescriptor output(::open(log.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (!output) throw fileError("Could not open the command log", log, errno);

    Child child(executable, arguments, env, output.get());
    // A branch of sideBySide ends here when the other one fails; the child goes with it.
    const auto between = [&] {
        stopIfCancelled();
        if (whileWaiting) whileWaiting();
    };
    // The deadline is fixed once, on a clock that changes to the system time do not move.
    const auto status =
        child.waitUntil(steady_clock::now() + timeout, limits::whileWaitingInterval, between);
    if (!status) {
        // A chance to end cleanly; the owner kills what is left as the failure leaves here.
        child.signal(SIGTERM);
        std::this_thread::sleep_for(limits::terminationGrace);
        throw TimedOut();
    }
    output.reset();

    std::string text;
    try {
        text = readFile(log);
    } catch (const std::exception& error) {
        logFailure(LogCategory::files, error.what()); // the status still decides
    }
    // Output that is not valid UTF-8 is dropped whole; the log file still holds it.
    if (!isValidUTF8(text)) text.clear();
    // endSession() allows {0, 1} for "-k", so a status of 1 returns there instead of throwing.
    if (allow.contains(*status)) return text;

    throw ProgramFailed(executable.filename().string() + " failed (" + std::to_string(*status) +
                            "). " + std::string(lastCharacters(text, 2000)) +
                            "\nLogs: " + logs().string(),
                        *status);
}

} // namespace hollisk
