#pragma once

#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace hollisk {

// "engine-selection.json" in a data root: the engine in use and, for recovery, the one before.
struct EngineSelection {
    std::string current;
    std::optional<std::string> previous;

    // The selection stored in a file, or none when it is missing, unreadable or malformed:
    // a bad selection is never an error, it only falls back to the default engine folder.
    static std::optional<EngineSelection> read(const std::filesystem::path& file);

    // The selection a file's text holds, or none when it is malformed.
    static std::optional<EngineSelection> decode(std::string_view text);
};

void from_json(const nlohmann::json& json, EngineSelection& selection);
void to_json(nlohmann::json& json, const EngineSelection& selection);

} // namespace hollisk
