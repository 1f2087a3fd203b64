#include "CurlRestrictions.h"
#include "Digest.h"
#include "Failure.h"
#include "Runtime.h"

namespace hollisk {

void Runtime::download(const std::string& source, const path& to, const std::string& sha) const {
    if (exists(to) && digest(to) == sha) return;

    auto partial = to;
    partial += ".partial";
    std::error_code ignored;
    std::filesystem::remove(partial, ignored);

    auto arguments = curlRestrictions();
    arguments.insert(arguments.end(),
                     {"--max-time", "600", "--retry", "2", "--output", partial.string(), source});
    run("/usr/bin/curl", arguments, std::nullopt, 650);

    if (digest(partial) != sha) {
        std::filesystem::remove(partial, ignored);
        throw Failure("The downloaded file differs from the validated version. Setup stopped "
                      "without executing it. A newer launcher may be needed.");
    }
    // rename replaces a stale file in one step: the destination never holds a partial file.
    std::filesystem::rename(partial, to);
}

} // namespace hollisk
