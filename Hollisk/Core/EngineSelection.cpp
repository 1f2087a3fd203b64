#include "Core/EngineSelection.h"

#include "Core/Files.h"

#include <nlohmann/json.hpp>

namespace hollisk {

std::optional<EngineSelection> EngineSelection::read(const std::filesystem::path& file) {
    try {
        return decode(readFile(file, 64 * 1024));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<EngineSelection> EngineSelection::decode(std::string_view text) {
    try {
        return nlohmann::json::parse(text).get<EngineSelection>();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void from_json(const nlohmann::json& json, EngineSelection& selection) {
    selection.current = json.at("current").get<std::string>();
    selection.previous.reset();
    if (auto previous = json.find("previous"); previous != json.end() && !previous->is_null())
        selection.previous = previous->get<std::string>();
}

void to_json(nlohmann::json& json, const EngineSelection& selection) {
    json = {{"current", selection.current}};
    if (selection.previous) json["previous"] = *selection.previous;
}

} // namespace hollisk
