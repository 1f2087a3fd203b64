#include "Host.h"

#include <Foundation/Foundation.h>
#include <mach-o/dyld.h>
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
    return host;
}

} // namespace hollisk
