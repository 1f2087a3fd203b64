/*
 * Works out which build of the game is installed and whether it is the validated one, without
 * hashing a large executable each time. GameBuild::of and BuildLook::of both go through
 * cachedDigest with the same cache file in the runtime's root, so a digest kept by one serves the
 * other. File errors on the cache or Steam's manifest are logged and cost only a new computation
 * or an empty build ID. An unreadable executable makes GameBuild::of throw, while BuildLook::of
 * logs it and leaves its flag unset.
 */
#include "Core/GameBuild.h"

#include "Core/DataFolderNames.h"
#include "Core/Digest.h"
#include "Core/Files.h"
#include "Core/LibrarySnapshot.h"
#include "Core/Log.h"
#include "Core/Runtime.h"
#include "Core/SteamSession.h"

#include <chrono>
#include <cstdint>
#include <exception>
#include <nlohmann/json.hpp>
#include <optional>

namespace hollisk {

namespace {

// Stands for the executable's content: equal stamps are taken to mean an unchanged file. Integers
// come back from JSON exactly, so the comparison can be strict.
struct Stamp {
    std::uintmax_t size = 0;
    std::int64_t modified = 0; // nanoseconds of the file clock

    bool operator==(const Stamp&) const = default;
};

// Throws when the file is missing, which is how cachedDigest reports an absent executable.
Stamp stampOf(const std::filesystem::path& file) {
    return {std::filesystem::file_size(file),
            static_cast<std::int64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                          std::filesystem::last_write_time(file).time_since_epoch())
                                          .count())};
}

bool isDigest(const std::string& text) {
    // Lowercase only, as digest writes it, since digests are compared as plain text.
    return text.size() == 64 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// Gives none for a missing, malformed or outdated cache alike, so the caller has one fallback:
// compute the digest.
std::optional<std::string> cached(const std::filesystem::path& cache, const Stamp& stamp) {
    try {
        // An entry holds two numbers and 64 digits, far below this limit; a larger file is refused
        // and logged.
        const auto object = nlohmann::json::parse(readFile(cache, 4096));
        const Stamp kept{object.at("size").get<std::uintmax_t>(),
                         object.at("modified").get<std::int64_t>()};
        auto sha = object.at("sha256").get<std::string>();
        if (kept == stamp && isDigest(sha)) return sha;
    } catch (const std::filesystem::filesystem_error& error) {
        // Before the first digest is kept there is no cache, so its absence is not worth a log
        // line.
        if (error.code() != std::errc::no_such_file_or_directory)
            logFailure(LogCategory::files, error.what());
    } catch (const std::exception& error) {
        logFailure(LogCategory::files, cache.string() + ": " + error.what());
    }
    return std::nullopt;
}

} // namespace

std::string cachedDigest(const std::filesystem::path& executable,
                         const std::filesystem::path& cache, bool keep) {
    // Taken before the digest, so that a second stamp afterwards can reveal a change during the
    // read. Without `keep` the cache is still consulted but not written.
    const auto before = stampOf(executable);
    if (auto sha = cached(cache, before)) return *sha;
    auto sha = digest(executable);
    // A file that changed while it was read has a digest of neither version: not kept.
    if (!keep || stampOf(executable) != before) return sha;
    try {
        writeFileAtomically(
            cache,
            nlohmann::json{{"size", before.size}, {"modified", before.modified}, {"sha256", sha}}
                .dump());
    } catch (const std::exception& error) {
        // Computed again next time.
        logFailure(LogCategory::files, error.what());
    }
    return sha;
}

GameBuild GameBuild::of(const Runtime& runtime, bool keep) {
    GameBuild build;
    build.sha256 = cachedDigest(runtime.game(), runtime.root() / names::gameDigest, keep);
    const auto& validated = runtime.profile().validatedSHA256;
    // A profile that names no validated digest gives false here, yet BuildLook::of does not call
    // such a build unvalidated: the two flags are not opposites.
    build.validated = validated && *validated == build.sha256;
    const auto manifest = runtime.steam().parent_path() / "steamapps" /
                          ("appmanifest_" + runtime.profile().steamID + ".acf");
    try {
        build.buildID =
            LibrarySnapshot::fromManifest(readFile(manifest, 1 << 20), true, false).update.buildID;
    } catch (const std::filesystem::filesystem_error& error) {
        // Without a manifest the build ID stays empty, which line() shows as "unknown".
        if (error.code() != std::errc::no_such_file_or_directory)
            logFailure(LogCategory::files, error.what());
    }
    return build;
}

BuildLook BuildLook::of(const Runtime& runtime, bool installed, bool steamRunning) {
    BuildLook look;
    // A session that does not record the choice counts as optimized, so only an explicit false
    // sets the flag.
    if (steamRunning)
        if (const auto session = SteamSession::read(runtime.root() / names::steamSession))
            look.optimizationsOff = !session->optimized.value_or(true);
    const auto& validated = runtime.profile().validatedSHA256;
    // Returns before any hashing when there is nothing to compare, keeping the optimizations flag
    // set above.
    if (!installed || !validated) return look;
    try {
        // Keeps the digest, so repeated looks at an unchanged executable need only its size and
        // time.
        look.unvalidated =
            cachedDigest(runtime.game(), runtime.root() / names::gameDigest, true) != *validated;
    } catch (const std::exception& error) {
        // Known again at the next look; `play` says what is wrong with the file.
        logFailure(LogCategory::files, error.what());
    }
    return look;
}

std::string GameBuild::line() const {
    return "Game build: " + (buildID.empty() ? std::string("unknown") : buildID) + ", SHA-256 " +
           sha256 + (validated ? " (the validated build)." : " (not the validated build).");
}

} // namespace hollisk
