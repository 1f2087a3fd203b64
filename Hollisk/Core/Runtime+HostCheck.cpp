/*
 * Decides whether this machine can run the build: first the system version, then a translation
 * probe, then an optimization probe, both with a time limit. The first failure ends the check with
 * an exception, so the closing line is said only when all three have passed. prepare calls this
 * before it opens the data root.
 */
#include "Core/Failure.h"
#include "Core/FailurePhrases.h"
#include "Core/Log.h"
#include "Core/Runtime.h"
#include "Core/Say.h"
#include "Core/TimeLimits.h"

namespace hollisk {

namespace {

int majorVersion(const std::string& version) {
    try {
        // stoi stops at the first character that is no digit: "14.5" gives 14.
        return std::stoi(version);
    } catch (const std::exception&) {
        logFailure(LogCategory::host, "the system's version \"" + version + "\" has no number");
        // Zero is below any positive minimum, so hostCheck refuses a version it cannot read.
        return 0;
    }
}

} // namespace

void Runtime::hostCheck() const {
    if (host_.minimumOSMajor && majorVersion(host_.osVersion) < *host_.minimumOSMajor)
        throw Failure(std::string("This build requires ") + phrases::oldMacOS +
                      " or later. Earlier macOS versions have not "
                      "been validated.");

    // The runner's own log goes to the data folder first: a full disk fails there, before any
    // probe runs, and says so rather than blaming the probe.
    const auto diskFull = [&](const std::filesystem::filesystem_error& error) {
        // A bare throw passes on the exception being handled, so this lambda may only be called
        // inside a catch block.
        if (error.code() != std::errc::no_space_on_device) throw;
        throw Failure("The disk that holds " + root_.string() + " is full: nothing is " +
                      phrases::freeOnThisDisk + " for Vantry's files. Free up some space, then " +
                      "try again.");
    };
    try {
        const auto& probe = host_.translationProbe;
        run(probe.front(), {probe.begin() + 1, probe.end()}, std::nullopt,
            limits::translationProbe);
    } catch (const std::filesystem::filesystem_error& error) {
        diskFull(error);
    } catch (const std::exception&) {
        // The probe failed, ran too long, or could not start.
        throw Failure(std::string(phrases::noRosetta) +
                      ". Open an Intel app and follow macOS's Rosetta "
                      "installation prompt, then try again.");
    }

    try {
        run(host_.helpers() / "Ostrel", {"--probe"}, std::nullopt, limits::optimizationProbe);
    } catch (const std::filesystem::filesystem_error& error) {
        // This handler must come before the std::exception one, which would otherwise report a
        // full disk as an incompatible Rosetta.
        diskFull(error);
    } catch (const std::exception& error) {
        throw Failure(std::string("The optimization is ") + phrases::incompatibleRosetta +
                      " with this Mac's current Rosetta "
                      "runtime. No system settings were changed. " +
                      std::string(error.what()));
    }

    say("Apple Silicon, macOS and Rosetta compatibility checks passed.");
}

} // namespace hollisk
