#include "Updates/HelperRun.h"

#include "Base/FileDescriptor.h"
#include "Core/Child.h"
#include "Core/CurlRestrictions.h"
#include "Core/Failure.h"
#include "Core/Files.h"

#include <cerrno>
#include <fcntl.h>

namespace hollisk {

int runHelper(const std::filesystem::path& program, const std::vector<std::string>& arguments,
              const std::filesystem::path& output, std::chrono::seconds limit,
              const std::atomic<bool>& cancelled, const std::optional<SizeWatch>& watch) {
    using namespace std::chrono;
    FileDescriptor log(::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (!log) throw fileError("Could not open the update log", output, errno);
    Child child(program, arguments, std::nullopt, log.get());
    // What throws here leaves the child to its owner, which kills and reaps it.
    const auto stopWhenUnwanted = [&] {
        if (cancelled) throw Failure("The update was cancelled.");
        std::error_code ignored;
        if (watch && std::filesystem::file_size(watch->file, ignored) > watch->limit && !ignored)
            throw Failure("The update is larger than announced. Vantry didn't install it.");
    };
    // Short slices, so cancelling and the size watch act within a tenth of a second.
    if (const auto status = child.waitUntil(steady_clock::now() + limit, 100ms, stopWhenUnwanted))
        return *status;
    stopWhenUnwanted();
    throw TimedOut();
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
