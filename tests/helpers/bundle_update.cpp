// Installs an update archive as the feed updater does once it is verified:
// bundle_update <archive> <bundle>. Unpacks beside the bundle, swaps, relaunches, removes the
// old copy. Prints "ERROR: " with a failure; exits 0 or 1.
#include "Updates/BundleReplacement.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    try {
        const std::filesystem::path bundle = argv[2];
        const auto staging = bundle.parent_path() / ("." + bundle.filename().string() + ".update");
        const std::atomic<bool> never{false};
        std::error_code ignored;
        std::filesystem::remove_all(staging, ignored);
        const auto staged =
            hollisk::unpackUpdate(argv[1], staging, bundle.filename().string(), never);
        hollisk::replaceAndRelaunch(bundle, staged, {});
        std::filesystem::remove_all(staging, ignored);
        return 0;
    } catch (const std::exception& error) {
        std::printf("ERROR: %s\n", error.what());
        return 1;
    }
}
