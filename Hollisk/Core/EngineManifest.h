#pragma once

#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace hollisk {

// "engine-manifest.json": the shipped Wine engine's version and the digest of every file in it.
struct EngineManifest {
    std::string version;
    std::map<std::string, std::string> files; // path inside the engine folder -> SHA-256
    std::optional<std::string> hashFormat;

    // Not empty, under 100 characters, only ASCII letters, digits and "-": safe as a folder name.
    static bool safeComponent(std::string_view text);

    // Throws Failure when the manifest could name files outside the engine or is malformed.
    void validate() const;
};

// Decoding errors are nlohmann::json exceptions; unknown keys are ignored, null means absent.
void from_json(const nlohmann::json& json, EngineManifest& manifest);

} // namespace hollisk
