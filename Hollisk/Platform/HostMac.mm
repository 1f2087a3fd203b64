#include "Host.h"

#include <Foundation/Foundation.h>
#include <mach-o/dyld.h>
#include <sys/sysctl.h>
#include <vector>

namespace hollisk {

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
    host.treeCopy = {"/usr/bin/ditto", "--noextattr", "--norsrc"};
    host.codesign = "/usr/bin/codesign";
    host.windowLibraryName = "libHolliskWindow.dylib";
    return host;
}

} // namespace hollisk
