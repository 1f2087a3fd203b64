#pragma once

#include <string>
#include <vector>

namespace hollisk {

// The curl options of every download Vantry makes, first on its command line: the user's
// ~/.curlrc is not read ("-q" only works as the very first argument), so it cannot weaken TLS or
// redirect a file; HTTPS only, also across redirects; an HTTP error status fails instead of
// saving an error page; a bounded wait for the connection.
inline std::vector<std::string> curlRestrictions() {
    return {"-q",     "--fail",        "--location", "--proto",
            "=https", "--proto-redir", "=https",     "--connect-timeout",
            "20"};
}

} // namespace hollisk
