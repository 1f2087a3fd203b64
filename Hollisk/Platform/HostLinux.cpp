#include "Platform/Host.h"

#include <cstdlib>
#include <pwd.h>
#include <string>
#include <sys/un.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace hollisk {

namespace {

std::filesystem::path homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return "/";
}

} // namespace

std::filesystem::path Host::userCacheFolder() const {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    // XDG asks for an absolute path; a relative one is ignored like an unset one.
    return (cache && *cache == '/') ? std::filesystem::path(cache) : home / ".cache";
}

Host Host::current() {
    Host host;
    host.executable = std::filesystem::read_symlink("/proc/self/exe");
    host.home = homeFolder();
    const char* data = std::getenv("XDG_DATA_HOME");
    // XDG asks for an absolute path; a relative one is ignored like an unset one.
    host.applicationSupport =
        (data && *data == '/') ? std::filesystem::path(data) : host.home / ".local/share";
    utsname system{};
    host.osVersion = ::uname(&system) == 0 ? system.release : "";
    // x86-64 code runs natively: the probe only has to start a program.
    host.translationProbe = {"/usr/bin/true"};
    // A clone where the file system can make one (Btrfs, XFS), a plain copy elsewhere.
    host.treeCopy = {"/usr/bin/cp", "-a", "--reflink=auto", "--no-preserve=xattr,context"};
    // The user's runtime folder is theirs alone and no /tmp cleaner empties it under a running
    // session; /tmp is the fallback where there is none.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    host.wineTemporary = (runtime && *runtime == '/' && std::filesystem::is_directory(runtime))
                             ? std::filesystem::path(runtime) / "vantry"
                             : std::filesystem::path("/tmp/vantry-" + std::to_string(::getuid()));
    // Short even under a deep home; the runtime folder is emptied only when the user logs out.
    host.shortSocketFolder = host.wineTemporary;
    // Qt keeps a byte for a leading zero where the system has abstract socket names.
    host.longestSocketPath = sizeof(sockaddr_un::sun_path) - 2;
    // Absent here, so a Mach-O file in an engine fails verification, as it should.
    host.codesign = "/usr/bin/codesign";
    host.windowLibraryName = "libHolliskWindow.so";
    return host;
}

} // namespace hollisk
