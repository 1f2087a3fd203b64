/*
 * Converts the engine selection between JSON and its struct, and loads it from a file. read()
 * passes the text to decode(), which turns any decoding error into an empty result; read() then
 * logs that, so its caller only has to handle "none".
 */
#include "Core/EngineSelection.h"

#include "Core/Files.h"
#include "Core/Log.h"

#include <nlohmann/json.hpp>

namespace hollisk {

std::optional<EngineSelection> EngineSelection::read(const std::filesystem::path& file) {
    std::string text;
    try {
        // A file over 64 KiB is refused with EFBIG, which is logged and ends as no selection.
        text = readFile(file, 64 * 1024);
    } catch (const std::filesystem::filesystem_error& error) {
        // None before the first engine is installed.
        if (error.code() != std::errc::no_such_file_or_directory)
            logFailure(LogCategory::files, error.what());
        return std::nullopt;
    }
    auto selection = decode(text);
    if (!selection) logFailure(LogCategory::files, file.string() + " names no engine");
    return selection;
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
    // Left out when there is none; from_json treats a missing key and null alike.
    if (selection.previous) json["previous"] = *selection.previous;
}

} // namespace hollisk
