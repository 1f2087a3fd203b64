#include "Updates/BundleReplacement.h"

#include "Base/FileDescriptor.h"
#include "Base/RemoveOnExit.h"
#include "Core/Failure.h"
#include "Core/Files.h"
#include "Core/Process.h"
#include "Core/Uuid.h"
#include "Updates/ArchiveListing.h"
#include "Updates/HelperRun.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <stdio.h>
#include <system_error>

extern char** environ;

namespace hollisk {

namespace {

namespace fs = std::filesystem;

[[noreturn]] void outside() {
    throw Failure("The update archive holds files outside Vantry. Vantry didn't install it.");
}

bool inside(const fs::path& location, const fs::path& folder) {
    const auto relative = location.lexically_normal().lexically_relative(folder);
    return !relative.empty() && *relative.begin() != "..";
}

// The bundle is a real folder, holding only folders, files and links that stay inside it;
// tar may still have made others from a crafted archive. A link's text is not enough: chains
// such as "b -> .", "a -> b/..", "c -> a/.." read as harmless and resolve outside, so every
// link is resolved for real, within the unpacked tree.
void checkTree(const fs::path& bundle) {
    if (!fs::is_directory(fs::symlink_status(bundle))) outside();
    const auto real = fs::canonical(bundle);
    for (const auto& entry : fs::recursive_directory_iterator(bundle)) {
        const auto status = entry.symlink_status();
        if (fs::is_symlink(status)) {
            const auto target = fs::read_symlink(entry.path());
            std::error_code error; // a loop, for instance
            const auto resolved = fs::weakly_canonical(entry.path(), error);
            if (target.is_absolute() || !inside(entry.path().parent_path() / target, bundle) ||
                error || !inside(resolved, real))
                outside();
        } else if (!fs::is_directory(status) && !fs::is_regular_file(status)) {
            outside();
        }
    }
}

} // namespace

fs::path unpackUpdate(const fs::path& archive, const fs::path& staging,
                      const std::string& bundleName, const std::atomic<bool>& cancelled) {
    using namespace std::chrono_literals;
    const auto folder = staging / ("unpacked-" + makeUUID());
    fs::create_directories(folder);
    auto listing = folder;
    listing += ".list";
    const RemoveOnExit removeListing(listing);

    if (runHelper("/usr/bin/tar", {"--list", "--quoting-style=escape", "--file", archive.string()},
                  listing, 300s, cancelled) != 0)
        throw Failure("The update archive could not be read. Vantry didn't install it.");
    checkArchiveListing(readFile(listing), bundleName);

    if (runHelper("/usr/bin/tar",
                  {"--extract", "--no-same-owner", "--file", archive.string(), "--directory",
                   folder.string()},
                  listing, 600s, cancelled) != 0)
        throw Failure("The update archive could not be unpacked. Vantry didn't install it.");
    const auto bundle = folder / bundleName;
    checkTree(bundle);
    const auto program = bundle / "Contents/MacOS/Hollisk";
    if (!fs::is_regular_file(fs::symlink_status(program)) ||
        (fs::status(program).permissions() & fs::perms::owner_exec) == fs::perms::none)
        throw Failure("The update archive is not a complete copy of Vantry. Vantry didn't "
                      "install it.");
    return bundle;
}

void swapInBundle(const fs::path& bundle, const fs::path& staged) {
    if (::renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, bundle.c_str(), RENAME_EXCHANGE) != 0)
        throw std::system_error(errno, std::generic_category(),
                                "Could not replace " + bundle.string());
}

void relaunch(const fs::path& bundle, const std::vector<std::string>& arguments) {
    FileDescriptor nothing(::open("/dev/null", O_WRONLY | O_CLOEXEC));
    if (!nothing) throw fileError("Could not open", "/dev/null", errno);
    Environment environment;
    for (char** variable = environ; *variable; ++variable) {
        const std::string_view entry(*variable);
        if (const auto equals = entry.find('='); equals != std::string_view::npos)
            environment.emplace(entry.substr(0, equals), entry.substr(equals + 1));
    }
    environment[relaunchMarker] = "1";
    spawnProcess(bundle / "Contents/MacOS/Hollisk", arguments, environment, nothing.get(),
                 Detachment{bundle.parent_path()});
}

void replaceAndRelaunch(const fs::path& bundle, const fs::path& staged,
                        const std::vector<std::string>& arguments) {
    swapInBundle(bundle, staged);
    relaunch(bundle, arguments);
    std::error_code ignored;
    fs::remove_all(staged, ignored); // the old bundle, now that the new one runs
}

} // namespace hollisk
