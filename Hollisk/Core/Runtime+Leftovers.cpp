#include "Core/DataFolderNames.h"
#include "Core/Files.h"
#include "Core/Runtime.h"

#include <filesystem>
#include <string_view>
#include <system_error>

namespace hollisk {

void Runtime::sweepLeftovers() const {
    // Staging folders of killed commands would otherwise stay forever, some 200 MB each, and so
    // would an old prefix that a reset put aside but could not remove at once. Only these exact
    // beginnings: an installed "engine-<version>" is never touched, whatever its version text
    // holds.
    static constexpr std::string_view leftovers[] = {
        names::depsStagingStart,   names::engineStagingStart, names::hashStagingStart,
        names::reportStagingStart, names::removedPrefixStart, names::settingsStagingStart};
    static constexpr std::string_view commandFiles[] = {names::runtimeReady, names::resetJournal,
                                                        names::engineSelection, names::steamSession,
                                                        names::steamRemedy};
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(root_, error)) {
        const auto name = entry.path().filename().string();
        for (const auto beginning : leftovers) {
            if (!name.starts_with(beginning)) continue;
            std::error_code ignored;
            std::filesystem::remove_all(entry.path(), ignored);
        }
        // A command killed while it replaced one of the files only commands write, which they
        // do under the operation lock held now: no writer of them is at work.
        for (const auto file : commandFiles) {
            if (!isAtomicWriteTemporary(name, file)) continue;
            std::error_code ignored;
            std::filesystem::remove(entry.path(), ignored);
        }
    }
}

} // namespace hollisk
