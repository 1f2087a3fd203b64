#include "Base/AtExit.h"
#include "Base/RemoveOnExit.h"
#include "Core/DataFolderNames.h"
#include "Core/DataRoot.h"
#include "Core/DisplaySize.h"
#include "Core/Failure.h"
#include "Core/FailurePhrases.h"
#include "Core/Files.h"
#include "Core/Log.h"
#include "Core/ProgressLines.h"
#include "Core/ResetJournal.h"
#include "Core/Runtime.h"
#include "Core/Say.h"
#include "Core/SideBySide.h"
#include "Core/TimeLimits.h"
#include "Core/Uuid.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

namespace hollisk {

namespace {

constexpr const char* graphicsLibraries[] = {"dxgi", "d3d11", "d3d12", "atidxx64"};

// Named by their system32 paths: a bare name goes through start.exe, which runs the program as a
// process of its own that a killed command's death signal never reaches.
constexpr const char* wineboot = "C:\\windows\\system32\\wineboot.exe";
constexpr const char* winecfg = "C:\\windows\\system32\\winecfg.exe";

// What a first preparation needs on the data root's disk, with room to spare. Measured with
// the Linux engine: the package (87 MB downloaded, then unpacked beside it), the engine copy
// (205 MB), a fresh prefix (213 MB) and Windows Steam once it has updated itself (about 1 GB).
constexpr std::uintmax_t spaceForSetup = 3'000'000'000;
constexpr const char* spaceForSetupText = "about 3 GB";

// Wine links the prefix's user folders (Desktop, Documents, ...) to the host's; an empty real
// folder in place of each link keeps Windows programs out of the user's own files.
void detachUserFolders(const std::filesystem::path& users) {
    namespace fs = std::filesystem;
    std::error_code error;
    for (const auto& user : fs::directory_iterator(users, error)) {
        std::error_code inner;
        for (const auto& item : fs::directory_iterator(user.path(), inner)) {
            std::error_code status;
            if (!item.is_symlink(status) || status) continue;
            fs::remove(item.path());
            fs::create_directory(item.path());
        }
    }
}

// Whether a step failed for want of room on the disk: a program that says so in the system's
// words (cp, ditto, tar), or a file operation of our own. (A download says so itself.)
bool diskFull(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const ProgramFailed& program) {
        return program.description().find("No space left on device") != std::string::npos;
    } catch (const std::system_error& error) {
        return error.code() == std::errc::no_space_on_device;
    } catch (...) {
        return false;
    }
}

// Engines set aside after failing their check; nothing runs from them.
std::vector<std::filesystem::path> damagedEngines(const std::filesystem::path& root) {
    std::vector<std::filesystem::path> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(root, error))
        if (entry.path().filename().string().starts_with(names::damagedEngineStart))
            found.push_back(entry.path());
    return found;
}

} // namespace

Failure Runtime::noSpaceForSetup(std::uintmax_t available) {
    return Failure(std::string("Vantry needs ") + spaceForSetupText + " " +
                   phrases::freeOnThisDisk + " to set up, and only " + displaySize(available) +
                   " are free. Free up some space, then try again.");
}

void Runtime::requireSpaceForSetup() const {
    std::error_code error;
    const auto space = std::filesystem::space(root_, error);
    if (error || space.available >= spaceForSetup) return; // a disk that cannot say: go on
    throw noSpaceForSetup(space.available);
}

void Runtime::openDataRoot() const {
    createPrivateFolderAndParents(root_);
    // Data folders made before they were private are closed to other users now.
    closeFolderToOthers(root_);
    sweepLeftovers();
}

void Runtime::prepare() const {
    hostCheck();
    requireIdle();
    openDataRoot();
    // A reset that did not finish comes first: it may have removed the prefix already, and
    // only it knows where the game and saves wait.
    if (const auto kept = resumeReset(false)) {
        say(ResetJournal::keptLine(*kept));
        return;
    }
    if (!exists(root_ / names::runtimeReady)) requireSpaceForSetup();
    // Those of earlier runs go once an environment stands again; one this run sets aside stays
    // for a look until the next.
    const auto damaged = damagedEngines(root_);
    buildEnvironment();
    for (const auto& engine : damaged) {
        std::error_code error;
        std::filesystem::remove_all(engine, error);
        if (error)
            logFailure(LogCategory::files,
                       "could not remove " + engine.string() + ": " + error.message());
    }
}

void Runtime::buildEnvironment() const {
    closeFolderToOthers(prefix());
    createFolderAndParents(root_ / names::downloads);

    const auto archive = root_ / names::downloads / "Template-1.0.15.tar.xz";
    const bool needsPackage = !exists(frameworks());
    if (needsPackage)
        say(std::string(progress::downloadingPackage) +
            " graphics and dependency package (about 87 MB)…");

    // Wine's steps below run without a display driver (see bootWindows), so the session ends
    // with them: one still up after the wait (only ours can be, the environment was idle) is
    // ended, lest Steam join it without a window.
    const AtExit ending(
        [this] {
            settle();
            endSession();
        },
        [](std::string_view what) {
            // Close Steam session in Settings ends what is left.
            logFailure(LogCategory::session,
                       "the setup's Wine session was not ended: " + std::string(what));
        });

    // Said by the branch that finishes the second of the engine and the package: until the
    // package is in, a failure is the download's, not the preparation's.
    std::atomic<int> awaited = needsPackage ? 2 : 1;
    const auto arrived = [&] {
        if (--awaited == 0)
            say(std::string(progress::preparingWindows) +
                " Windows environment; no existing Steam accounts are imported…");
    };
    try {
        // The package downloads while the engine is installed and Windows boots: neither needs
        // the other until the package's files go into the prefix, and the engine's links into
        // the package are made once it is unpacked. Only the download overlaps; unpacking waits,
        // because its staging folder would be a leftover to the engine install's sweep.
        sideBySide(
            [&] {
                ensureCurrentEngine(!needsPackage);
                arrived();
                bootWindows();
            },
            [&] {
                if (!needsPackage) return;
                download(sources_.templateURL, archive, sources_.templateSHA);
                arrived();
            });
        if (needsPackage) unpackPackage(archive);
        linkDependencies(engine());

        detachUserFolders(prefix() / "drive_c/users");
        for (const char* name : graphicsLibraries) {
            const std::string file = std::string(name) + ".dll";
            const auto target = prefix() / "drive_c/windows/system32" / file;
            std::filesystem::remove(target);
            std::filesystem::copy_file(renderer() / "wine/x86_64-windows" / file, target);
        }

        writeFileAtomically(root_ / names::runtimeReady, "runtime-v1\n");
    } catch (...) {
        // A disk that fills meanwhile (the space was checked before the first run) says so, not
        // as the copy or unpacking that met it.
        if (!diskFull(std::current_exception())) throw;
        std::error_code error;
        throw noSpaceForSetup(std::filesystem::space(root_, error).available);
    }
    say("The independent runtime is ready.");
}

void Runtime::bootWindows() const {

    // Our own steps show no window of their own: Wine's grey "configuration is being updated"
    // dialog would pop up over ours with a raw path while our window already shows the progress.
    // With the platform's display drivers turned off for these steps, Wine falls back to its null
    // display driver. Nothing of it is stored in the prefix: Steam and the game start later in a
    // session of their own, with the driver.
    auto env = environment(false, false);
    env["WINEDLLOVERRIDES"] += ";winemac.drv,winex11.drv,winewayland.drv=d";
    const auto registry = prefix() / "system.reg";
    createPrivateFolderAndParents(prefix());
    if (!exists(registry)) run(wine(), {wineboot, "--init"}, env, limits::prefixCreation);
    // The registry is written when the Wine server exits, which may be after wineboot returns.
    const auto deadline = std::chrono::steady_clock::now() + limits::registryWritten;
    while (!exists(registry) && std::chrono::steady_clock::now() < deadline) {
        stopIfCancelled();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    if (!exists(registry) || !exists(prefix() / "drive_c/windows/system32"))
        throw Failure("Wine did not finish creating the Windows environment. Check the setup logs "
                      "and retry.");
    run(wine(), {winecfg, "-v", "win10"}, env, limits::windowsVersion);
}

void Runtime::unpackPackage(const path& archive) const {
    const auto staging = root_ / (names::depsStagingStart + makeUUID());
    const RemoveOnExit removal(staging);
    createFolderAndParents(staging);
    run("/usr/bin/tar", {"-xf", archive.string(), "-C", staging.string()}, std::nullopt,
        limits::packageUnpack);
    const auto unpacked = staging / "Template-1.0.15.app/Contents/Frameworks";
    if (!exists(unpacked / "renderer/d3dmetal/wine/x86_64-unix/d3d12.so"))
        throw Failure("Unexpected graphics package layout.");
    createFolderAndParents(root_ / names::deps);
    std::filesystem::rename(unpacked, frameworks());
}

} // namespace hollisk
