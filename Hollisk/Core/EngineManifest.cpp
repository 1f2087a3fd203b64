/*
 * Decodes an engine manifest from JSON and checks what it says. Decoding only requires the keys
 * and their types; validate() is a separate step, to be run before a version or path from the
 * manifest is used on disk. It stops at the first broken rule and changes nothing.
 */
#include "Core/EngineManifest.h"

#include "Core/Failure.h"
#include "Core/Split.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace hollisk {

namespace {

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Relative, with no empty, "." or ".." piece anywhere (so not empty, and no doubled, leading
// or trailing "/"), and no control character (a NUL would cut the path short).
bool isContainedPath(std::string_view path) {
    // Taken as unsigned, or bytes from 0x80 up, as in UTF-8 letters, would be negative where char
    // is signed and count as control characters.
    if (std::ranges::any_of(path, [](unsigned char c) { return c < 0x20 || c == 0x7F; }))
        return false;
    for (const auto name : split(path, '/'))
        if (name.empty() || name == "." || name == "..") return false;
    return true;
}

} // namespace

bool EngineManifest::safeComponent(std::string_view text) {
    return !text.empty() && text.size() < 100 && std::ranges::all_of(text, [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '-';
    });
}

void EngineManifest::validate() const {
    // A manifest that names no format is accepted.
    if (hashFormat && *hashFormat != "unsigned-macho-sha256-v1")
        throw Failure("Unsupported engine manifest format.");
    if (!safeComponent(version) || files.empty() || !files.contains("bin/wine") ||
        !files.contains("bin/wineserver"))
        throw Failure("Invalid engine update manifest.");
    for (const auto& [path, sha] : files) {
        // Hash digits of either case pass and are kept as written, while digest() gives lower
        // case.
        if (!isContainedPath(path) || sha.size() != 64 || !std::ranges::all_of(sha, isHexDigit))
            throw Failure("Invalid engine update path or hash.");
    }
}

void from_json(const nlohmann::json& json, EngineManifest& manifest) {
    manifest.version = json.at("version").get<std::string>();
    manifest.files = json.at("files").get<std::map<std::string, std::string>>();
    // Cleared first, so an object that is decoded into again does not keep its old format.
    manifest.hashFormat.reset();
    if (auto format = json.find("hashFormat"); format != json.end() && !format->is_null())
        manifest.hashFormat = format->get<std::string>();
}

} // namespace hollisk
