#include "Base/AtExit.h"
#include "Base/RemoveOnExit.h"
#include "Core/DataFolderNames.h"
#include "Core/Failure.h"
#include "Core/Files.h"
#include "Core/GameSettings.h"
#include "Core/Log.h"
#include "Core/Runtime.h"
#include "Core/Say.h"
#include "Core/TimeLimits.h"
#include "Core/Uuid.h"

#include <string>

namespace hollisk {

namespace {

constexpr const char* reg = "C:\\windows\\system32\\reg.exe";

// A path of ours as a Windows program reads it: Wine maps drive Z: to the root folder.
std::string windowsPath(const std::filesystem::path& file) {
    return "Z:" + file.string();
}

} // namespace

GameSettings Runtime::gameSettings() const {
    return GameSettings::read(gameSettingsFile());
}

bool Runtime::gameSettingsWaiting() const {
    return exists(root_ / names::runtimeReady) &&
           GameSettings::read(prefix() / names::gameSettingsGiven) != gameSettings();
}

void Runtime::chooseGameSettings(const GameSettings& chosen) const {
    chosen.write(gameSettingsFile());
    if (!exists(root_ / names::runtimeReady)) {
        say("Vantry gives these settings to the game from Steam's first start.");
    } else if (running()) {
        say("Steam is open: the settings apply from Steam's next start.");
    } else {
        ensureCurrentEngine();
        giveGameSettings();
    }
    for (const auto& line : chosen.described())
        say(line);
}

void Runtime::giveGameSettings() const {
    const auto chosen = gameSettings();
    const auto record = prefix() / names::gameSettingsGiven;
    // A prefix that never got any holds the driver's defaults, which are the defaults here too.
    if (GameSettings::read(record) == chosen) return;

    const auto file = root_ / (names::settingsStagingStart + makeUUID() + ".reg");
    const RemoveOnExit removing(file);
    writeFileAtomically(file, chosen.registryFile());
    // Like our other Wine steps, `reg` runs without a display driver: it needs none, and the
    // Mac driver would read the very keys being changed.
    auto env = environment(false, false);
    env["WINEDLLOVERRIDES"] += ";winemac.drv,winex11.drv,winewayland.drv=d";
    {
        // Wine's server writes the registry to disk as it ends; the session Steam starts next
        // must not take it for one of its own.
        const AtExit settling([this] { settle(); },
                              [](std::string_view what) {
                                  logFailure(LogCategory::session,
                                             "Wine's server was not awaited: " + std::string(what));
                              });
        run(wine(), {reg, "import", windowsPath(file)}, env, limits::registryImport);
    }
    chosen.write(record);
}

std::filesystem::path Runtime::lookedShaderCache() const {
    return host_.userCacheFolder() / "d3dm" / std::filesystem::path(profile_.executable).filename();
}

} // namespace hollisk
