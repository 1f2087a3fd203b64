#include "Core/DataFolderNames.h"
#include "Core/Runtime.h"

namespace hollisk {

void Runtime::sweepLeftovers() const {
    // Staging folders of killed commands would otherwise stay forever, some 200 MB each, and so
    // would an old prefix that a reset put aside but could not remove at once. Only these exact
    // beginnings: an installed "engine-<version>" is never touched, whatever its version text
    // holds.
    static constexpr std::string_view leftovers[] = {
        names::depsStagingStart, names::engineStagingStart, names::hashStagingStart,
        names::reportStagingStart, names::removedPrefixStart};
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(root_, error)) {
        const auto name = entry.path().filename().string();
        for (const auto beginning : leftovers) {
            if (!name.starts_with(beginning)) continue;
            std::error_code ignored;
            std::filesystem::remove_all(entry.path(), ignored);
        }
    }
}

} // namespace hollisk
