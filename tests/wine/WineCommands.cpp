/*
 * Sets up one isolated world for tests that run the real command program: a local server's files,
 * a home and a runtime folder, all under one temporary directory. The constructor fills these
 * once. After that, run() and start() both build their command line from arguments() and their
 * variables from environment(), and differ only in whether they wait. runtime() and processes()
 * look at the same data root from inside the test process.
 */
#include "WineCommands.h"

#include "Core/Digest.h"
#include "Core/SessionTracking.h"
#include "FakeEngine.h"

namespace testing_support {

WineCommands::WineCommands() {
    buildPackage(server_.files());
    fs::copy_file(VANTRY_FAKE_STEAM, server_.files() / "SteamSetup.exe");
    // Each digest is taken from the very file the server hands out, so the package must be built
    // and the installer copied before this line.
    sources_ = {server_.url("Template-1.0.15.tar.xz"),
                hollisk::digest(server_.files() / "Template-1.0.15.tar.xz"),
                server_.url("SteamSetup.exe"), hollisk::digest(server_.files() / "SteamSetup.exe")};
    fs::create_directories(dir_ / "home");
    // Wine's temporary folder of these commands: their own, so a test may remove it.
    fs::create_directory(dir_ / "runtime");
    // Set explicitly because the mode create_directory gives depends on the umask; a runtime
    // folder is meant to be its owner's alone (0700).
    fs::permissions(dir_ / "runtime", fs::perms::owner_all);
}

fs::path WineCommands::wineTemporary() const {
    return dir_ / "runtime/vantry";
}

std::vector<std::string> WineCommands::arguments(const fs::path& root,
                                                 const std::string& action) const {
    // The order is positional: program, data root, action, then each URL followed by its digest.
    return {builtHollisk().string(), root.string(),     action,           sources_.templateURL,
            sources_.templateSHA,    sources_.steamURL, sources_.steamSHA};
}

std::map<std::string, std::string> WineCommands::environment(const std::string& temporary) const {
    // An existing folder is no error here, so several commands may share a name: "tmp-a" becomes
    // dir_/tmp-a on first use and is reused later.
    fs::create_directories(dir_ / temporary);
    return {{"HOME", (dir_ / "home").string()},
            {"XDG_DATA_HOME", (dir_ / "data").string()},
            {"XDG_CACHE_HOME", cacheHome().string()},
            {"TMPDIR", (dir_ / temporary).string()},
            {"XDG_RUNTIME_DIR", (dir_ / "runtime").string()},
            {"USER", "vantry-test"}};
}

Outcome WineCommands::run(const fs::path& root, const std::string& action,
                          const std::string& temporary) const {
    return runProgram(VANTRY_COMMAND_WITH_SOURCES, arguments(root, action), environment(temporary));
}

std::unique_ptr<Background> WineCommands::start(const fs::path& root, const std::string& action,
                                                const std::string& temporary) const {
    return std::make_unique<Background>(VANTRY_COMMAND_WITH_SOURCES, arguments(root, action),
                                        environment(temporary));
}

hollisk::Runtime WineCommands::runtime(const fs::path& root) const {
    hollisk::Host host = hollisk::Host::current();
    // The test process does not run under environment(), so the helper and Wine's folder are set
    // by hand to those the commands get.
    host.executable = builtHollisk();
    host.wineTemporary = wineTemporary();
    return hollisk::Runtime(root, std::nullopt, hollisk::GameProfile::aoeIV(), host, sources_);
}

std::vector<std::string> WineCommands::processes(const fs::path& root) const {
    // One entry per process, duplicates kept, so a test can count equal names, such as two
    // "wineserver" entries.
    std::vector<std::string> names;
    for (const auto& process : hollisk::sessionProcesses(root))
        names.push_back(process.name);
    return names;
}

} // namespace testing_support
