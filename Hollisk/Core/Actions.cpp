/*
 * Turns the name given to a command into the Runtime calls that carry it out. runCommand looks the
 * name up, reads the entry's use to decide which locks to take, and only then calls the lambda. A
 * failure leaves a lambda as an exception, which runCommand prints and turns into exit status 1.
 */
#include "Core/Actions.h"

#include "Core/Failure.h"
#include "Core/SteamWatch.h"

namespace hollisk {

const std::map<std::string, ActionEntry, std::less<>>& actions() {
    // Built on the first call and kept until exit, so iterators from separate calls to actions()
    // can be compared, as runCommand does. An entry without a use counts as `changes` and runs
    // under the lease and the lock.
    static const std::map<std::string, ActionEntry, std::less<>> table = {
        {"check", {[](const Runtime& runtime, const ActionOptions&) { runtime.check(); }}},
        {"prepare", {[](const Runtime& runtime, const ActionOptions&) { runtime.prepare(); }}},
        {"setup", {[](const Runtime& runtime, const ActionOptions& options) {
             if (!Runtime::exists(runtime.root() / "license-accepted"))
                 throw Failure("Please review the setup license in Vantry first.");
             // Steam is installed only if the preparation returned without throwing.
             runtime.prepare();
             runtime.installSteam(options.hud);
         }}},
        {"steam", {[](const Runtime& runtime, const ActionOptions& options) {
             runtime.openSteam(runtime.steamStart(SteamStart::Open::library, options.hud));
         }}},
        {"install", {[](const Runtime& runtime, const ActionOptions& options) {
             runtime.openSteam(runtime.steamStart(SteamStart::Open::install, options.hud));
         }}},
        {"play", {[](const Runtime& runtime, const ActionOptions& options) {
             runtime.openSteam(runtime.steamStart(SteamStart::Open::play, options.hud));
         }}},
        {"reset", {[](const Runtime& runtime, const ActionOptions& options) {
             // Tested before the reset starts, so a refusal leaves the data folder unreset.
             if (!Runtime::exists(runtime.root() / "license-accepted"))
                 throw Failure("Please review the setup license in Vantry first.");
             runtime.reset(options.hud);
         }}},
        {"stop", {[](const Runtime& runtime, const ActionOptions&) { runtime.stop(); }}},
        {"watch",
         {[](const Runtime& runtime, const ActionOptions&) { runtime.watchSteam({}); },
          DataFolderUse::follows}},
        {"restart-steam", {[](const Runtime& runtime, const ActionOptions& options) {
             runtime.restartSteam(options.hud);
         }}},
        {"plain-start",
         {[](const Runtime& runtime, const ActionOptions&) { runtime.plainSteamStart(); }}},
        {"report",
         {[](const Runtime& runtime, const ActionOptions&) { runtime.report(); },
          DataFolderUse::onlyReads}},
    };
    return table;
}

} // namespace hollisk
