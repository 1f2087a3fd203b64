#include "Core/ShaderCache.h"

#include "Core/Files.h"
#include "Core/Log.h"
#include "Core/Uuid.h"
#include "Platform/BackupExclusion.h"

#include <string>
#include <system_error>
#include <vector>

namespace hollisk {

namespace {

namespace fs = std::filesystem;

fs::file_type typeOf(const fs::path& location) {
    std::error_code error;
    return fs::symlink_status(location, error).type();
}

void leftAsItIs(const fs::path& looked, const std::string& why) {
    logFailure(LogCategory::files,
               "the shader cache " + looked.string() + " was left as it is: " + why);
}

// Moves what D3DMetal already compiled into the kept folder; true once `looked` is empty and
// gone, so the link can take its place. Nothing moves when the kept folder holds any of its
// names: the two are then the player's to sort out, not ours to merge.
bool moveIn(const fs::path& looked, const fs::path& kept) {
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(looked)) {
        if (typeOf(kept / entry.path().filename()) != fs::file_type::not_found) {
            leftAsItIs(looked,
                       "the kept shader cache already holds " + entry.path().filename().string());
            return false;
        }
        entries.push_back(entry.path());
    }
    for (const auto& entry : entries)
        fs::rename(entry, kept / entry.filename());
    fs::remove(looked); // empty by now: remove() takes no folder that still holds anything
    return true;
}

// A link of our own making: to the shader cache of a data folder.
bool ours(const fs::path& link) {
    return fs::read_symlink(link).filename() == "shader-cache";
}

void linkAtomically(const fs::path& looked, const fs::path& kept) {
    const auto temporary =
        looked.parent_path() / ("." + looked.filename().string() + ".link-" + makeUUID());
    fs::create_symlink(kept, temporary);
    try {
        fs::rename(temporary, looked);
    } catch (...) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        throw;
    }
}

} // namespace

void keepShaderCache(const fs::path& looked, const fs::path& kept) {
    try {
        if (typeOf(kept) == fs::file_type::not_found) fs::create_directory(kept);
        if (typeOf(kept) != fs::file_type::directory)
            return leftAsItIs(looked, kept.string() + " is not a folder");
        excludeFromBackups(kept);

        const auto parent = looked.parent_path();
        if (typeOf(parent) == fs::file_type::not_found) createFolderAndParents(parent);
        if (typeOf(parent) != fs::file_type::directory)
            return leftAsItIs(looked, parent.string() + " is not a folder");

        switch (typeOf(looked)) {
        case fs::file_type::not_found:
            break;
        case fs::file_type::symlink:
            if (fs::read_symlink(looked) == kept) return;
            if (!ours(looked)) return leftAsItIs(looked, "it is a link of someone else's");
            break;
        case fs::file_type::directory:
            if (!moveIn(looked, kept)) return;
            break;
        default:
            return leftAsItIs(looked, "it is not a folder");
        }
        linkAtomically(looked, kept);
    } catch (const std::exception& error) {
        leftAsItIs(looked, error.what());
    }
}

} // namespace hollisk
