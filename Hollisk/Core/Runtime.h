#pragma once

#include "GameProfile.h"
#include "Host.h"
#include "Process.h"
#include "Sources.h"

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace hollisk {

// One game's private environment: its data root, the application's resources and the profile.
// Holds nothing mutable; every location is derived anew from the disk on each use.
class Runtime {
public:
    using path = std::filesystem::path;

    // With no root, the game's default data root; with no resources, the bundle's own.
    explicit Runtime(std::optional<path> root = std::nullopt,
                     std::optional<path> resources = std::nullopt,
                     GameProfile profile = GameProfile::aoeIV(), Host host = Host::current(),
                     Sources sources = Sources::compiledIn());

    const path& root() const { return root_; }
    const path& resources() const { return resources_; }
    const GameProfile& profile() const { return profile_; }
    const Host& host() const { return host_; }
    const Sources& sources() const { return sources_; }

    path engine() const { return selectedEngine(); }
    path prefix() const { return root_ / "prefix"; }
    path frameworks() const { return root_ / "deps/Frameworks"; }
    path renderer() const { return frameworks() / "renderer/d3dmetal"; }
    path wine() const { return engine() / "bin/wine"; }
    path server() const { return engine() / "bin/wineserver"; }
    path steam() const { return prefix() / "drive_c/Program Files (x86)/Steam/steam.exe"; }
    path game() const {
        return steam().parent_path() / "steamapps/common" / profile_.installFolder /
               profile_.executable;
    }
    path logs() const { return root_ / "logs"; }

    path engineSelectionFile() const { return root_ / "engine-selection.json"; }
    // root/"engine-" + the selected version when the selection names a safe one, else root/"engine".
    path selectedEngine() const;

    // True for a file, folder or link whose target exists; a dangling link is absent.
    static bool exists(const path& location);
    // Creates a folder and its missing parents; throws the platform's error when it cannot.
    static void make(const path& folder);

    // Runs a program to completion with its joined output in a fresh "logs/command-<UUID>.log",
    // and returns that output. Throws TimedOut past the time limit (after ending the child),
    // Failure for a status outside `allow`, or the platform's error when it cannot start.
    std::string run(const path& executable, const std::vector<std::string>& arguments,
                    const std::optional<Environment>& env = std::nullopt, double timeout = 120,
                    const std::set<int>& allow = {0}) const;

private:
    path root_;
    path resources_;
    GameProfile profile_;
    Host host_;
    Sources sources_;
};

} // namespace hollisk
