// The update archive's listing, checked before anything is unpacked.
#include "Core/Failure.h"
#include "Core/Split.h"
#include "FuzzCheck.h"
#include "Updates/ArchiveListing.h"

#include <filesystem>

// Holds every listing the checker accepts to its promise by walking the members again as paths. A
// Failure means the listing was refused.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto listing = fuzz::text(data, size);
    try {
        hollisk::checkArchiveListing(listing, "Vantry.app");
        // Drops trailing newlines. With nothing else in the listing, npos + 1 wraps to 0 and the
        // text is empty.
        for (const auto member :
             hollisk::split(listing.substr(0, listing.find_last_not_of('\n') + 1), '\n')) {
            const std::filesystem::path path(member);
            fuzz::require(*path.begin() == "Vantry.app", "every member is inside the bundle");
            for (const auto& piece : path)
                fuzz::require(piece != "..", "no member climbs out");
        }
    } catch (const hollisk::Failure&) {
    }
    return 0;
}
