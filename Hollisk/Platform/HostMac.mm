#include "Platform/Host.h"

#include <Foundation/Foundation.h>
#include <mach-o/dyld.h>
#include <string>
#include <sys/sysctl.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace hollisk {

std::filesystem::path Host::userCacheFolder() const {
    // The per-user cache folder the OS keeps (/var/folders/.../C/): private to the user, short,
    // and, unlike the temporary folder beside it, not emptied of files left unread for days.
    char cache[1024] = {};
    if (confstr(_CS_DARWIN_USER_CACHE_DIR, cache, sizeof cache) > 0) return cache;
    return home / "Library/Caches";
}

Host Host::current() {
    Host host;
    uint32_t size = 0;
    _NSGetExecutablePath(nullptr, &size);
    std::vector<char> buffer(size);
    _NSGetExecutablePath(buffer.data(), &size);
    host.executable = std::filesystem::weakly_canonical(buffer.data());
    host.home = NSHomeDirectory().fileSystemRepresentation;
    host.applicationSupport = host.home / "Library/Application Support";
    char version[64] = {};
    size_t length = sizeof version;
    if (sysctlbyname("kern.osproductversion", version, &length, nullptr, 0) == 0)
        host.osVersion = version;
    host.minimumOSMajor = 26;
    host.translationProbe = {"/usr/bin/arch", "-x86_64", "/usr/bin/true"};
    // ditto clones on APFS by itself (the data folder and the bundle usually share a volume) and
    // copies elsewhere; no flag is named for it, as an option ditto lacks would fail every copy.
    host.treeCopy = {"/usr/bin/ditto", "--noextattr", "--norsrc"};
    host.codesign = "/usr/bin/codesign";
    // The per-user temporary folder the OS keeps (/var/folders/.../T/), private to the user.
    char temporary[1024] = {};
    if (confstr(_CS_DARWIN_USER_TEMP_DIR, temporary, sizeof temporary) > 0)
        host.wineTemporary = temporary;
    else
        host.wineTemporary = "/tmp/vantry-" + std::to_string(getuid());
    // The cache folder, not the temporary one: macOS removes a socket left unread there for three
    // days, and a window open that long would answer no later start.
    host.shortSocketFolder = host.userCacheFolder() / "Vantry";
    host.longestSocketPath = sizeof(sockaddr_un::sun_path) - 1;
    host.windowLibraryName = "libHolliskWindow.dylib";
    return host;
}

} // namespace hollisk
