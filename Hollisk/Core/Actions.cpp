#include "Core/Actions.h"

#include "Core/DataFolderNames.h"
#include "Core/Failure.h"
#include "Core/Say.h"
#include "Core/SteamWatch.h"

#include <algorithm>

namespace hollisk {

namespace {

void requireLicenseAccepted(const Runtime& runtime) {
    if (!Runtime::exists(runtime.root() / names::licenseAccepted))
        throw Failure("Please review the setup license in Vantry first.");
}

} // namespace

const std::map<std::string, ActionEntry, std::less<>>& actions() {
    static const std::map<std::string, ActionEntry, std::less<>> table = {
        {"check",
         {[](const Runtime& runtime, const ActionOptions&) { runtime.check(); },
          "Checks this machine, then reports the data folder, the engine version and what is "
          "installed."}},
        {"prepare",
         {[](const Runtime& runtime, const ActionOptions&) { runtime.prepare(); },
          "Downloads the graphics package, installs the Wine engine and creates the Wine "
          "prefix."}},
        {"setup",
         {[](const Runtime& runtime, const ActionOptions& options) {
              requireLicenseAccepted(runtime);
              runtime.prepare();
              runtime.installSteam(options.hud);
          },
          "Prepares, then installs Windows Steam and opens it."}},
        {"steam",
         {[](const Runtime& runtime, const ActionOptions& options) {
              runtime.openSteam(runtime.steamStart(SteamStart::Open::library, options.hud));
          },
          "Opens Steam in the background."}},
        {"install",
         {[](const Runtime& runtime, const ActionOptions& options) {
              runtime.openSteam(runtime.steamStart(SteamStart::Open::install, options.hud));
          },
          "Opens Steam at the game's installation."}},
        {"play",
         {[](const Runtime& runtime, const ActionOptions& options) {
              runtime.openSteam(runtime.steamStart(SteamStart::Open::play, options.hud));
          },
          "Checks the game executable's digest, then asks Steam to launch the game."}},
        {"reset",
         {[](const Runtime& runtime, const ActionOptions& options) {
              requireLicenseAccepted(runtime);
              runtime.reset(options.hud);
          },
          "Reinstalls Windows and Steam, keeping the installed games, the sign-in and the "
          "saves."}},
        {"stop",
         {[](const Runtime& runtime, const ActionOptions&) { runtime.stop(); },
          "Ends this game's session."}},
        {"watch",
         {[](const Runtime& runtime, const ActionOptions&) { runtime.watchSteam({}); },
          "Follows the running Steam session until Steam's window is open or a fault is seen.",
          DataFolderUse::follows}},
        {"restart-steam",
         {[](const Runtime& runtime, const ActionOptions& options) {
              runtime.restartSteam(options.hud);
          },
          "Ends the session and opens Steam again with the next remedy for a Steam that does "
          "not open."}},
        {"plain-start",
         {[](const Runtime& runtime, const ActionOptions&) { runtime.plainSteamStart(); },
          "Forgets the remedy in force: Steam starts as usual again."}},
        {"report",
         {[](const Runtime& runtime, const ActionOptions&) { runtime.report(); },
          "Writes a report for a support request to the Downloads folder.",
          DataFolderUse::onlyReads}},
    };
    return table;
}

void sayActions() {
    size_t width = 0;
    for (const auto& [name, entry] : actions())
        width = std::max(width, name.size());
    say("Actions:");
    for (const auto& [name, entry] : actions())
        say("  " + name + std::string(width - name.size() + 2, ' ') + entry.description);
}

} // namespace hollisk
