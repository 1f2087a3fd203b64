#pragma once

#include <string>

namespace hollisk {

// Where the two downloads come from and the digests they must have. The command line always
// uses the compiled-in release settings; tests give a Runtime their own.
struct Sources {
    std::string templateURL;
    std::string templateSHA;
    std::string steamURL;
    std::string steamSHA;

    static Sources compiledIn();
};

} // namespace hollisk
