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

#include <string>
#include <string_view>
#include <thread>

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

} // namespace

void Runtime::requireSpaceForSetup() const {
    std::error_code error;
    const auto space = std::filesystem::space(root_, error);
    if (error || space.available >= spaceForSetup) return; // a disk that cannot say: go on
    throw Failure(std::string("Vantry needs ") + spaceForSetupText + " " + phrases::freeOnThisDisk +
                  " to set up, and only " + displaySize(space.available) +
                  " are free. Free up some space, then try again.");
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
    buildEnvironment();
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

    // The package downloads while the engine is installed and Windows boots: neither needs the
    // other until the package's files go into the prefix. Only the download overlaps; unpacking
    // waits, because its staging folder would be a leftover to the engine install's sweep.
    sideBySide([&] { bootWindows(); },
               [&] {
                   if (needsPackage) download(sources_.templateURL, archive, sources_.templateSHA);
               });
    if (needsPackage) unpackPackage(archive);

    detachUserFolders(prefix() / "drive_c/users");
    for (const char* name : graphicsLibraries) {
        const std::string file = std::string(name) + ".dll";
        const auto target = prefix() / "drive_c/windows/system32" / file;
        std::filesystem::remove(target);
        std::filesystem::copy_file(renderer() / "wine/x86_64-windows" / file, target);
    }

    writeFileAtomically(root_ / names::runtimeReady, "runtime-v1\n");
    say("The independent runtime is ready.");
}

void Runtime::bootWindows() const {
    ensureCurrentEngine();
    say(std::string(progress::preparingWindows) +
        " Windows environment; no existing Steam accounts are imported…");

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
