#pragma once

#include "Core/EngineManifest.h"
#include "TestSupport.h"

namespace testing_support {

// A small engine in a resources folder, shaped like the real one: bin/wine and bin/wineserver
// link into lib/wine, where shell scripts answer "--version" (and "-w" at once). Extra data
// files give a switch-over some work to do.
struct FakeEngine {
    fs::path resources;
    hollisk::EngineManifest manifest;

    explicit FakeEngine(const fs::path& resources, size_t dataFiles = 1, size_t dataSize = 64);
    fs::path engine() const { return resources / "Engine"; }
    // Writes the manifest and link map as they stand in `manifest` and `links`.
    void writeManifest() const;
    void writeLinks(const std::string& json) const;
    // Recomputes every digest after a file of the engine was changed.
    void rehash();
    // Replaces the loader script, then rehashes and rewrites the manifest.
    void setWine(const std::string& body);
};

// Writes an executable shell script.
void writeScript(const fs::path& file, const std::string& body);

// A Wine loader that plays the parts the program relies on:
// - "--version" answers;
// - wineboot by its system32 path (recorded in "<data root>/wine-calls") makes a prefix whose
//   user folder holds a link (Desktop) and a real folder with a file (Documents), and writes
//   "system.reg" after $FAKE_BOOT_DELAY seconds, as Wine's server does when it exits;
// - winecfg by its system32 path (recorded too) fails when $FAKE_WINECFG_FAIL is set;
// - anything else is recorded as "pid|working folder|HUD|arguments" in "<data root>/steam-calls",
//   and the names of the optimization variables it got in "<data root>/steam-environments":
//   the installer's "/S" installs steam.exe (unless $FAKE_INSTALLER_BROKEN is set), and
//   otherwise it plays the Steam client: prints "steam output" and lives for
//   $FAKE_STEAM_SECONDS seconds.
extern const char* const fakeWine;

// The lines of "<data root>/steam-calls" once there are `expected` of them (or after 10 s):
// Steam runs detached, so its call may land after the command that started it returned.
std::vector<std::string> steamCalls(const fs::path& root, size_t expected);
// The optimization variables each of those calls got, by name, sorted and each followed by a
// space ("" for none), one line per call in the same order; read after steamCalls.
std::vector<std::string> steamOptimizations(const fs::path& root);

// The graphics and dependency package, built with real tar and xz: Template-1.0.15.tar.xz in
// `folder`, laid out as shipped (without the D3D12 library when `complete` is false).
fs::path buildPackage(const fs::path& folder, bool complete = true);

} // namespace testing_support
