/*
 * Copies the release settings' two addresses and digests into strings the caller owns, matching
 * the field order.
 */
#include "Core/Sources.h"

#include "Core/ReleaseSettings.h"

namespace hollisk {

Sources Sources::compiledIn() {
    return {std::string(release::templateURL), std::string(release::templateSHA),
            std::string(release::steamURL), std::string(release::steamSHA)};
}

} // namespace hollisk
