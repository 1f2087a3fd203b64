#include "Core/GameSettings.h"

#include "Core/Files.h"
#include "Core/Log.h"

#include <nlohmann/json.hpp>
#include <system_error>

namespace hollisk {

namespace {

// Two booleans; anything far larger is not ours.
constexpr size_t fileLimit = 4096;

// The driver takes "y" for yes; a removed value is its default, no.
std::string macDriverValue(const char* name, bool on) {
    return "\"" + std::string(name) + "\"=" + (on ? "\"y\"" : "-") + "\r\n";
}

} // namespace

GameSettings GameSettings::read(const std::filesystem::path& file) {
    try {
        const auto object = nlohmann::json::parse(readFile(file, fileLimit));
        GameSettings settings;
        if (const auto retina = object.find("retina"); retina != object.end())
            settings.retina = retina->get<bool>();
        if (const auto command = object.find("commandIsCtrl"); command != object.end())
            settings.commandIsCtrl = command->get<bool>();
        return settings;
    } catch (const std::filesystem::filesystem_error& error) {
        if (error.code() != std::errc::no_such_file_or_directory)
            logFailure(LogCategory::files, error.what());
    } catch (const std::exception& error) {
        logFailure(LogCategory::files, file.string() + ": " + error.what());
    }
    return {};
}

void GameSettings::write(const std::filesystem::path& file) const {
    writeFileAtomically(
        file, nlohmann::json{{"retina", retina}, {"commandIsCtrl", commandIsCtrl}}.dump());
}

std::string GameSettings::registryFile() const {
    // Windows' text scale: 192 dots per inch is twice the usual 96, so text drawn at the
    // doubled resolution keeps its size on screen.
    return "Windows Registry Editor Version 5.00\r\n\r\n"
           "[HKEY_CURRENT_USER\\Software\\Wine\\Mac Driver]\r\n" +
           macDriverValue("RetinaMode", retina) +
           macDriverValue("LeftCommandIsCtrl", commandIsCtrl) +
           macDriverValue("RightCommandIsCtrl", commandIsCtrl) +
           macDriverValue("LeftOptionIsAlt", commandIsCtrl) +
           macDriverValue("RightOptionIsAlt", commandIsCtrl) +
           "\r\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n" +
           (retina ? "\"LogPixels\"=dword:000000c0\r\n" : "\"LogPixels\"=-\r\n");
}

std::array<std::string, 2> GameSettings::described() const {
    return {std::string("Sharper graphics (Retina): ") + (retina ? "on" : "off"),
            std::string("\u2318 Command as Ctrl: ") + (commandIsCtrl ? "on" : "off")};
}

} // namespace hollisk
