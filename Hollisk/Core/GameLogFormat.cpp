/*
 * Turns the "gameLog" object of one catalog game into a GameLogFormat. loadGameLogFormat reads the
 * file and hands its text to gameLogFormatIn, which finds the game by id and passes the object to
 * decode. A missing game or an object decode refuses is a quiet nullopt, while text that is no
 * JSON throws out of gameLogFormatIn and is caught and logged in loadGameLogFormat.
 */
#include "Core/GameLogFormat.h"

#include "Core/Files.h"
#include "Core/Log.h"

#include <cstdint>
#include <exception>
#include <nlohmann/json.hpp>

namespace hollisk {

namespace {

// A folder path inside the user's folder: relative, no ".." and no empty part.
bool staysInside(const std::filesystem::path& file) {
    if (file.empty() || file.is_absolute()) return false;
    // A trailing slash is refused too: "Logs/" iterates as "Logs" and then an empty part.
    for (const auto& part : file)
        if (part == ".." || part == "." || part.empty()) return false;
    return true;
}

std::optional<std::chrono::seconds> seconds(const nlohmann::json& value) {
    // Negative numbers and fractions fail the type test. The bound is checked before the signed
    // conversion, so that cannot overflow: 86400 passes, 86401 does not.
    if (!value.is_number_unsigned() || value.get<std::uint64_t>() > 24 * 3600) return std::nullopt;
    return std::chrono::seconds(value.get<std::int64_t>());
}

std::optional<GameLogFormat> decode(const nlohmann::json& object) {
    if (!object.is_object()) return std::nullopt;
    // A missing key and one that is not a string look the same here. That refuses the whole object
    // for the three required texts, but leaves syncErrors merely empty.
    const auto text = [&](const char* key) -> std::optional<std::string> {
        const auto found = object.find(key);
        if (found == object.end() || !found->is_string()) return std::nullopt;
        return found->get<std::string>();
    };
    const auto file = text("file");
    const auto step = text("stepLine");
    const auto quit = text("quitLine");
    if (!file || !step || !quit || step->empty() || quit->empty()) return std::nullopt;
    GameLogFormat format{.file = *file,
                         .stepLine = *step,
                         .quitLine = *quit,
                         .syncErrors = text("syncErrors").value_or("")};
    if (!staysInside(format.file)) return std::nullopt;
    // Without the key the default of 180 seconds stays; a key with a bad value refuses the whole
    // format instead of falling back.
    if (const auto limit = object.find("stepLimit"); limit != object.end()) {
        const auto value = seconds(*limit);
        if (!value) return std::nullopt;
        format.stepLimit = *value;
    }
    if (const auto limits = object.find("stepLimits"); limits != object.end()) {
        if (!limits->is_object()) return std::nullopt;
        for (const auto& [name, value] : limits->items()) {
            const auto limit = seconds(value);
            if (!limit) return std::nullopt;
            format.stepLimits.emplace(name, *limit);
        }
    }
    if (const auto steps = object.find("dialogSteps"); steps != object.end()) {
        if (!steps->is_array()) return std::nullopt;
        for (const auto& name : *steps) {
            if (!name.is_string()) return std::nullopt;
            format.dialogSteps.insert(name.get<std::string>());
        }
    }
    return format;
}

} // namespace

std::chrono::seconds GameLogFormat::limitOf(std::string_view step) const {
    // The map's std::less<> lets this look up a string_view without building a string.
    const auto found = stepLimits.find(step);
    return found == stepLimits.end() ? stepLimit : found->second;
}

std::optional<GameLogFormat> gameLogFormatIn(std::string_view catalog, std::string_view id) {
    const auto json = nlohmann::json::parse(catalog);
    if (!json.is_array()) return std::nullopt;
    for (const auto& game : json) {
        if (!game.is_object()) continue;
        const auto name = game.find("id");
        // The first entry with this id decides: if it has no "gameLog", later entries are not
        // tried.
        if (name == game.end() || !name->is_string() || name->get<std::string>() != id) continue;
        const auto format = game.find("gameLog");
        if (format == game.end()) return std::nullopt;
        return decode(*format);
    }
    return std::nullopt;
}

std::optional<GameLogFormat> loadGameLogFormat(const std::filesystem::path& resources,
                                               std::string_view id) {
    try {
        return gameLogFormatIn(readFile(resources / "games.json", 1 << 20), id);
    } catch (const std::exception& error) {
        logFailure(LogCategory::files,
                   std::string("The game's log format could not be read: ") + error.what());
        return std::nullopt;
    }
}

} // namespace hollisk
