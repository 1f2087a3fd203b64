// "dependency-links.json": the links an engine gets to the graphics package.
#include "Core/DependencyLinks.h"
#include "Core/Failure.h"
#include "FuzzCheck.h"

#include <filesystem>
#include <nlohmann/json.hpp>

// Decodes the links and puts both ends of each through the same path checks. Either exception is
// an accepted refusal.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        for (const auto& [link, dependency] :
             hollisk::decodeDependencyLinks(fuzz::text(data, size)))
            for (const auto* path : {&link, &dependency}) {
                fuzz::require(!path->starts_with('/'), "a relative path");
                // Comparing whole pieces rejects "a/../b" yet allows "a..b", which a substring
                // search would confuse.
                for (const auto& piece : std::filesystem::path(*path))
                    fuzz::require(piece != "..", "no climbing piece");
            }
    } catch (const nlohmann::json::exception&) {
    } catch (const hollisk::Failure&) {
    }
    return 0;
}
