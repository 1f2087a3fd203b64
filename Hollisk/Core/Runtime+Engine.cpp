#include "Base/FileDescriptor.h"
#include "Base/FullTransfer.h"
#include "Base/RemoveOnExit.h"
#include "Core/DataFolderNames.h"
#include "Core/DependencyLinks.h"
#include "Core/Digest.h"
#include "Core/EngineSelection.h"
#include "Core/Failure.h"
#include "Core/FailurePhrases.h"
#include "Core/Files.h"
#include "Core/Log.h"
#include "Core/Runtime.h"
#include "Core/Say.h"
#include "Core/Uuid.h"
#include "Platform/TreeFlush.h"

#include <algorithm>
#include <array>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <sys/types.h>

namespace hollisk {

namespace {

using Magic = std::array<unsigned char, 4>;
constexpr std::array<Magic, 5> machOMagics = {{
    {0xCF, 0xFA, 0xED, 0xFE}, // 64-bit
    {0xCE, 0xFA, 0xED, 0xFE}, // 32-bit
    {0xCA, 0xFE, 0xBA, 0xBE}, // universal
    {0xBE, 0xBA, 0xFE, 0xCA}, // universal, byte-swapped header
    {0xCA, 0xFE, 0xBA, 0xBF}, // 64-bit universal
}};

bool isMachO(const std::filesystem::path& file) {
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) throw fileError("Could not read the file", file, errno);
    Magic head{};
    const ssize_t count = readFully(fd.get(), head.data(), head.size());
    if (count < 0) throw fileError("Could not read the file", file, errno);
    if (static_cast<size_t>(count) < head.size()) return false; // shorter than a signature
    return std::ranges::find(machOMagics, head) != machOMagics.end();
}

bool contains(const std::string& text, std::string_view word) {
    std::string lower = text;
    std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower.find(word) != std::string::npos;
}

} // namespace

std::string Runtime::engineDigest(const path& file, const EngineManifest& manifest) const {
    if (manifest.hashFormat != "unsigned-macho-sha256-v1" || !isMachO(file)) return digest(file);

    run(host_.codesign, {"--verify", "--strict", file.string()}, std::nullopt, limits::codesign);
    // In the data root, not the shared temporary folder: a killed command's copy is then swept
    // with the other leftovers, and never one that a live command elsewhere still uses.
    const auto folder = root_ / (names::hashStagingStart + makeUUID());
    const RemoveOnExit removal(folder);
    std::filesystem::create_directories(folder);
    const auto payload = folder / "payload";
    std::filesystem::copy_file(file, payload);
    run(host_.codesign, {"--remove-signature", payload.string()}, std::nullopt, limits::codesign);
    return digest(payload);
}

bool Runtime::intact(const path& engineFolder, const EngineManifest& manifest) const {
    try {
        for (const auto& [file, expected] : manifest.files)
            if (engineDigest(engineFolder / file, manifest) != expected) return false;
        return true;
    } catch (const std::filesystem::filesystem_error& error) {
        logFailure(LogCategory::files, error.what()); // a missing or unreadable file
        return false;
    } catch (const Failure& failure) {
        logFailure(LogCategory::files, failure.what()); // a code signature that does not verify
        return false;
    }
}

void Runtime::buildEngine(const path& target, const EngineManifest& manifest, bool linked) const {
    const auto staging = root_ / (names::engineStagingStart + makeUUID());
    const RemoveOnExit removal(staging);

    auto copy = host_.treeCopy;
    copy.push_back((resources_ / "Engine").string());
    copy.push_back(staging.string());
    run(copy.front(), {copy.begin() + 1, copy.end()}, std::nullopt, limits::engineCopy);

    // Links are resolved against the staging folder's own resolved path, so a data root
    // reached through a symbolic link still verifies.
    const std::string inside = std::filesystem::canonical(staging).string() + "/";
    for (const auto& [file, expected] : manifest.files) {
        const auto staged = staging / file;
        if (!std::filesystem::weakly_canonical(staged).string().starts_with(inside) ||
            engineDigest(staged, manifest) != expected)
            throw Failure("The new game components failed verification. Your previous engine is "
                          "unchanged.");
    }

    if (linked) linkDependencies(staging);
    std::filesystem::rename(staging, target);
}

void Runtime::linkDependencies(const path& engineFolder) const {
    const auto links = decodeDependencyLinks(readFile(resources_ / "dependency-links.json"));
    for (const auto& [link, dependency] : links) {
        const auto target = frameworks() / dependency;
        if (!exists(target)) throw Failure("Missing dependency: " + dependency);
        const auto at = engineFolder / link;
        std::error_code error;
        if (std::filesystem::is_symlink(at, error)) {
            if (std::filesystem::read_symlink(at) == target) continue;
            std::filesystem::remove(at); // an older link that leads elsewhere
        }
        std::filesystem::create_directories(at.parent_path());
        std::filesystem::create_symlink(target, at);
    }
}

void Runtime::ensureCurrentEngine(bool linked) const {
    auto manifest =
        nlohmann::json::parse(readFile(resources_ / "engine-manifest.json")).get<EngineManifest>();
    manifest.validate();

    const auto target = root_ / (names::installedEngineStart + manifest.version);
    const auto previous = engine();
    if (previous == target && exists(wine())) return;

    // Any process running from the data root, of any engine, counts as a session here.
    if (running())
        throw Failure(std::string(phrases::saveAndClose) + " your game and Steam " +
                      phrases::updatingComponents + ".");
    requireIdle();
    say("Updating game components. Steam, games and saves will stay in place…");

    createFolderAndParents(root_);
    sweepLeftovers();

    // A target left by an earlier fault that does not verify would fail every attempt the same
    // way: it is kept under another name, and built afresh. So is the selected engine once it
    // fails its own check (no bin/wine): nothing can run from it, and only a rebuild helps.
    bool verified = false;
    if (exists(target)) {
        verified = previous != target && intact(target, manifest);
        if (!verified) {
            const auto aside =
                root_ / (names::damagedEngineStart + manifest.version + "-" + makeUUID());
            std::filesystem::rename(target, aside);
            say("Earlier game components were incomplete; they were kept as " +
                aside.filename().string() + " and are being replaced.");
        }
    }

    // Each file is checked once: a new build in staging (a rename within the data root changes
    // no byte), a target found in place where it is.
    if (!exists(target)) {
        buildEngine(target, manifest, linked);
    } else if (!verified) {
        for (const auto& [file, expected] : manifest.files) {
            if (engineDigest(target / file, manifest) != expected)
                throw Failure(
                    "The staged engine is incomplete. Your previous engine is unchanged.");
        }
    }

    const auto startup = environmentFor(target, false, false);
    const auto version =
        run(target / "bin/wine", {"--version"}, startup, limits::engineStartupCheck);
    if (!contains(version, "wine"))
        throw Failure("The new engine didn't pass its startup check. Your previous engine is "
                      "unchanged.");
    run(target / "bin/wineserver", {"--version"}, startup, limits::engineStartupCheck);

    // The selection must never name a tree that a power loss could still take back.
    flushTree(target);
    // A repaired engine keeps the selection's way back; it is no way back of its own.
    auto selection = EngineSelection{manifest.version, previous.filename().string()};
    if (const auto before = EngineSelection::read(engineSelectionFile());
        before && previous == target)
        selection.previous = before->previous;
    writeFileAtomically(engineSelectionFile(), nlohmann::json(selection).dump());
    say("Game components updated. The previous engine has been retained for recovery.");
}

} // namespace hollisk
