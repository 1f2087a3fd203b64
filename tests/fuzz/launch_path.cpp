// The launch bridge's reading of the program the engine names.
#include "FuzzCheck.h"
#include "LaunchPath.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string raw(fuzz::text(data, size));
    const auto path = brevane::hostPath(raw, "/prefix", "/working");
    fuzz::require(path.starts_with("/"), "an absolute path");
    fuzz::require(path.find('\\') == std::string::npos, "no backslash left");
    return 0;
}
