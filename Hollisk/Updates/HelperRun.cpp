#include "Updates/HelperRun.h"

#include "Base/FileDescriptor.h"
#include "Core/CurlRestrictions.h"
#include "Core/Failure.h"
#include "Core/Files.h"
#include "Core/Process.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>

namespace hollisk {

namespace {

void end(pid_t child) {
    ::kill(child, SIGKILL);
    waitForExit(child, std::chrono::steady_clock::time_point::max());
}

} // namespace

int runHelper(const std::filesystem::path& program, const std::vector<std::string>& arguments,
              const std::filesystem::path& output, std::chrono::seconds limit,
              const std::atomic<bool>& cancelled, const std::optional<SizeWatch>& watch) {
    using namespace std::chrono;
    FileDescriptor log(::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (!log) throw fileError("Could not open the update log", output, errno);
    const pid_t child = spawnProcess(program, arguments, std::nullopt, log.get());
    const auto deadline = steady_clock::now() + limit;
    for (;;) {
        // Short slices, so cancelling and the size watch act within a tenth of a second.
        if (auto status = waitForExit(child, std::min(deadline, steady_clock::now() + 100ms)))
            return *status;
        if (cancelled) {
            end(child);
            throw Failure("The update was cancelled.");
        }
        std::error_code ignored;
        if (watch && std::filesystem::file_size(watch->file, ignored) > watch->limit && !ignored) {
            end(child);
            throw Failure("The update is larger than announced. Vantry didn't install it.");
        }
        if (steady_clock::now() >= deadline) {
            end(child);
            throw TimedOut();
        }
    }
}

void fetch(const std::string& url, const std::filesystem::path& destination,
           std::uintmax_t maxBytes, std::chrono::seconds limit,
           const std::atomic<bool>& cancelled) {
    auto log = destination;
    log += ".log";
    auto arguments = curlRestrictions();
    arguments.insert(arguments.end(),
                     {"--silent", "--show-error", "--max-time", std::to_string(limit.count()),
                      "--max-filesize", std::to_string(maxBytes), "--output", destination.string(),
                      "--url", url});
    const int status = runHelper("/usr/bin/curl", arguments, log, limit + std::chrono::seconds(5),
                                 cancelled, SizeWatch{destination, maxBytes});
    std::error_code ignored;
    std::filesystem::remove(log, ignored);
    if (status == 63)
        throw Failure("The update is larger than announced. Vantry didn't install it.");
    if (status != 0)
        throw Failure("Couldn't reach the update server (curl error " + std::to_string(status) +
                      "). Check your internet connection, then try again.");
}

} // namespace hollisk
