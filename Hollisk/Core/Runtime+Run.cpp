#include "Base/FileDescriptor.h"
#include "Core/Failure.h"
#include "Core/Files.h"
#include "Core/Runtime.h"
#include "Core/Utf8.h"
#include "Core/Uuid.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <thread>

namespace hollisk {

std::string Runtime::run(const path& executable, const std::vector<std::string>& arguments,
                         const std::optional<Environment>& env, double timeout,
                         const std::set<int>& allow,
                         const std::function<void()>& whileWaiting) const {
    using namespace std::chrono;
    make(logs());
    const auto log = logs() / ("command-" + makeUUID() + ".log");
    FileDescriptor output(::open(log.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (!output) throw fileError("Could not open the command log", log, errno);

    const pid_t child = spawnProcess(executable, arguments, env, output.get());
    const auto deadline =
        steady_clock::now() + duration_cast<steady_clock::duration>(duration<double>(timeout));
    const auto nextWake = [&] {
        return whileWaiting ? std::min(deadline, steady_clock::now() + milliseconds(250))
                            : deadline;
    };
    auto status = waitForExit(child, nextWake());
    while (!status && steady_clock::now() < deadline) {
        if (whileWaiting) whileWaiting();
        status = waitForExit(child, nextWake());
    }
    if (!status) {
        ::kill(child, SIGTERM);
        std::this_thread::sleep_for(milliseconds(100));
        if (!waitForExit(child, steady_clock::now())) {
            ::kill(child, SIGKILL);
            waitForExit(child, steady_clock::time_point::max());
        }
        throw TimedOut();
    }
    output.reset();

    std::string text;
    try {
        text = readFile(log);
    } catch (const std::exception&) {
    }
    if (!isValidUTF8(text)) text.clear();
    if (allow.contains(*status)) return text;

    throw Failure(executable.filename().string() + " failed (" + std::to_string(*status) + "). " +
                  std::string(lastCharacters(text, 2000)) + "\nLogs: " + logs().string());
}

} // namespace hollisk
