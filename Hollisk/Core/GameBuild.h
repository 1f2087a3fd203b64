#pragma once

#include <filesystem>
#include <string>

namespace hollisk {

class Runtime;

// The installed build of the game: Steam's "buildid" and its executable's digest.
struct GameBuild {
    std::string buildID; // empty when Steam's manifest names none
    std::string sha256;
    bool validated = false; // the profile's validated build, the one the optimizations are for

    // Of the game installed in `runtime` (its executable must exist); the digest as
    // cachedDigest gives it, kept in the data folder unless `keep` is false.
    static GameBuild of(const Runtime& runtime, bool keep = true);

    // What `check` and the report say of it.
    std::string line() const;
};

// What the window's refresh knows of the installed build and of the running Steam, read off the
// window's thread.
struct BuildLook {
    bool unvalidated = false;      // the profile names a validated build, and this is another
    bool optimizationsOff = false; // Steam runs, started without the optimizations

    bool operator==(const BuildLook&) const = default;

    // `installed`: the game's executable is there for a launch (stage ready or running).
    static BuildLook of(const Runtime& runtime, bool installed, bool steamRunning);
};

// The SHA-256 of `executable`, computed only when its size or modification time differ from
// what `cache` holds (a 150 MB game takes a second to digest). The cache is written atomically
// when `keep`; an unreadable or foreign cache is computed again. Throws when the executable
// cannot be read.
std::string cachedDigest(const std::filesystem::path& executable,
                         const std::filesystem::path& cache, bool keep);

} // namespace hollisk
