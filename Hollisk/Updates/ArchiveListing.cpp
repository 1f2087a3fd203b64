/*
 * Checks the names in an archive listing one line at a time and throws at the first that leaves
 * the bundle folder.
 */
#include "Updates/ArchiveListing.h"

#include "Core/Failure.h"
#include "Core/Split.h"

#include <filesystem>

namespace hollisk {

void checkArchiveListing(std::string_view listing, const std::string& bundleName) {
    const auto outside = [] {
        return Failure("The update archive holds files outside Vantry. Vantry didn't install it.");
    };
    if (listing.ends_with('\n')) listing.remove_suffix(1);
    if (listing.empty()) throw outside();
    for (const auto line : split(listing, '\n')) {
        // The added slash keeps a sibling out: with "A.app" as the bundle, "A.app2/x" is refused.
        if (line != bundleName && !line.starts_with(bundleName + "/")) throw outside();
        for (const auto& part : std::filesystem::path(line))
            if (part == "..") throw outside();
    }
}

} // namespace hollisk
