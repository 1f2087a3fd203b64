// "engine-manifest.json": decoded and validated before an engine is built from it.
#include "Core/EngineManifest.h"
#include "Core/Failure.h"
#include "FuzzCheck.h"

#include <filesystem>
#include <nlohmann/json.hpp>

// Parses and validates a manifest, then checks its version, paths and digests separately. Both
// exception types count as refusal, so the checks only see manifests that passed.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const auto manifest =
            nlohmann::json::parse(fuzz::text(data, size)).get<hollisk::EngineManifest>();
        // Conversion from JSON comes first; a refusal here has to arrive as an exception, because
        // no result is tested.
        manifest.validate();
        fuzz::require(hollisk::EngineManifest::safeComponent(manifest.version), "a safe version");
        for (const auto& [path, sha] : manifest.files) {
            fuzz::require(!path.empty() && !path.starts_with('/'), "a relative path");
            // A trailing slash, as in "a/", yields an empty last piece and is caught here.
            for (const auto& piece : std::filesystem::path(path))
                fuzz::require(piece != ".." && piece != "." && !piece.empty(), "no odd piece");
            for (const char c : path)
                fuzz::require(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F,
                              "no control character");
            // Only the length is checked, not the digits.
            fuzz::require(sha.size() == 64, "a SHA-256 digest");
        }
    } catch (const nlohmann::json::exception&) {
    } catch (const hollisk::Failure&) {
    }
    return 0;
}
