#include "Host.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace hollisk {

namespace {

std::filesystem::path homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return "/";
}

} // namespace

Host Host::current() {
    Host host;
    host.executable = std::filesystem::read_symlink("/proc/self/exe");
    host.home = homeFolder();
    const char* data = std::getenv("XDG_DATA_HOME");
    // XDG asks for an absolute path; a relative one is ignored like an unset one.
    host.applicationSupport = (data && *data == '/') ? std::filesystem::path(data)
                                                      : host.home / ".local/share";
    return host;
}

} // namespace hollisk
