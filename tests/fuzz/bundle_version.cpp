// An update bundle's Info.plist: the version that decides whether an update is installed.
#include "FuzzCheck.h"
#include "Updates/BundleVersion.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto version = hollisk::BundleVersion::fromPropertyList(
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (version) {
        fuzz::require(!version->version.isEmpty(), "a version is never empty");
        fuzz::require(!version->displayVersion.isEmpty(), "a display version is never empty");
    }
    return 0;
}
