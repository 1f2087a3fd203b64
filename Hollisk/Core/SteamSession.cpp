/*
 * Reads back how a Steam session was started from a small JSON file; a file that cannot be read or
 * parsed gives none.
 */
#include "Core/SteamSession.h"

#include "Core/Files.h"
#include "Core/Log.h"

#include <exception>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

namespace hollisk {

std::optional<SteamSession> SteamSession::read(const std::filesystem::path& file) {
    try {
        // The conversion throws when the top level is no object or a value is not a boolean, so
        // one wrong value rejects the whole file, while an empty object gives a session with both
        // fields absent.
        const auto object =
            nlohmann::json::parse(readFile(file, 64 * 1024)).get<std::map<std::string, bool>>();
        const auto key = [&](const char* name) {
            const auto found = object.find(name);
            return found == object.end() ? std::optional<bool>() : found->second;
        };
        return SteamSession{key("hud"), key("optimized")};
    } catch (const std::filesystem::filesystem_error& error) {
        // Steam opened by an earlier version has none.
        if (error.code() != std::errc::no_such_file_or_directory)
            logFailure(LogCategory::session, error.what());
    } catch (const std::exception& error) {
        logFailure(LogCategory::session, file.string() + ": " + error.what());
    }
    return std::nullopt;
}

} // namespace hollisk
