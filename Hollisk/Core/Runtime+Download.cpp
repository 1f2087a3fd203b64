#include "Base/RemoveOnExit.h"
#include "Core/CurlRestrictions.h"
#include "Core/DataFolderNames.h"
#include "Core/Digest.h"
#include "Core/DownloadProgressFile.h"
#include "Core/Failure.h"
#include "Core/FailurePhrases.h"
#include "Core/Runtime.h"
#include "Core/TimeLimits.h"

#include <filesystem>
#include <system_error>

namespace hollisk {

void Runtime::download(const std::string& source, const path& to, const std::string& sha) const {
    if (exists(to) && digest(to) == sha) return;

    auto partial = to;
    partial += ".partial";
    std::error_code ignored;
    std::filesystem::remove(partial, ignored);

    // How far it is, for the window: "<bytes received> <bytes in all, 0 until known>" in a
    // small file beside the download, rewritten about four times a second; the command's own
    // output does not change. The total comes from the response's headers, which curl writes
    // as soon as they arrive.
    auto headers = to, progress = to, progressDraft = to;
    headers += ".headers";
    progress += names::downloadProgressExtension;
    progressDraft += ".progress.tmp";
    const RemoveOnExit removeHeaders(headers), removeProgress(progress), removeDraft(progressDraft);
    const auto report = [&] { writeDownloadProgress(partial, headers, progress); };

    auto arguments = curlRestrictions();
    arguments.insert(arguments.end(), {"--max-time", "600", "--retry", "2", "--dump-header",
                                       headers.string(), "--output", partial.string(), source});
    try {
        run("/usr/bin/curl", arguments, std::nullopt, limits::download, {0}, report);
    } catch (const ProgramFailed& failure) {
        // 23: curl could not write what it received, beside `to` in the data root. A disk that
        // filled meanwhile says so rather than reading as a failed download.
        if (failure.status() != 23) throw;
        std::error_code error;
        throw noSpaceForSetup(std::filesystem::space(to.parent_path(), error).available);
    }

    if (digest(partial) != sha) {
        std::filesystem::remove(partial, ignored);
        throw Failure(std::string("The downloaded file ") + phrases::changedDownload +
                      " the validated version. Setup stopped "
                      "without executing it. A newer launcher may be needed.");
    }
    // rename replaces a stale file in one step: the destination never holds a partial file.
    std::filesystem::rename(partial, to);
}

} // namespace hollisk
