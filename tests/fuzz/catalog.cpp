// The catalog "games.json": decoded and validated as at start-up.
#include "Core/Failure.h"
#include "Core/GameProfile.h"
#include "FuzzCheck.h"

#include <nlohmann/json.hpp>

// Decodes the input as a catalog and checks the three names of each profile it yields. Malformed
// JSON and refused catalogs both end the run normally.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        for (const auto& profile : hollisk::GameProfile::decodeCatalog(fuzz::text(data, size))) {
            for (const auto* name :
                 {&profile.installFolder, &profile.executable, &profile.artwork}) {
                // Without a slash only the whole name can climb, so "a..b" passes.
                fuzz::require(*name != ".." && name->find('/') == std::string::npos,
                              "a catalog name is one path component");
                // The cast keeps UTF-8 bytes from 0x80 up from counting as negative where char is
                // signed.
                for (const char c : *name)
                    fuzz::require(static_cast<unsigned char>(c) >= 0x20, "no control character");
            }
        }
    } catch (const nlohmann::json::exception&) {
    } catch (const hollisk::Failure&) {
    }
    return 0;
}
