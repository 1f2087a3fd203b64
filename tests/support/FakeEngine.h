#pragma once

#include "EngineManifest.h"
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
};

// Writes an executable shell script.
void writeScript(const fs::path& file, const std::string& body);

} // namespace testing_support
