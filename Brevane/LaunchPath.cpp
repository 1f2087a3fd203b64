#include "LaunchPath.h"

#include <climits>
#include <cstdlib>

namespace brevane {

std::string withSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder.push_back('/');
    return folder;
}

std::string hostPath(std::string raw, const std::string& prefix, const std::string& workingFolder) {
    for (char& c : raw)
        if (c == '\\') c = '/';
    if (raw.size() >= 3 && (raw[0] == 'c' || raw[0] == 'C') && raw[1] == ':' && raw[2] == '/')
        return withSlash(prefix) + "drive_c/" + raw.substr(3);
    if (!raw.empty() && raw[0] == '/') return raw;
    return withSlash(workingFolder) + raw;
}

std::string resolved(const std::string& path) {
    char buffer[PATH_MAX];
    return ::realpath(path.c_str(), buffer) ? std::string(buffer) : path;
}

} // namespace brevane
