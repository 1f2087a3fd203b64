#include "Core/Runtime.h"

#include "Core/DataFolderNames.h"
#include "Core/EngineManifest.h"
#include "Core/EngineSelection.h"
#include "Core/Files.h"

#include <cerrno>

namespace hollisk {

namespace {

// Textual only: "." and ".." are resolved and a trailing "/" dropped, but no link is followed,
// so two spellings of one folder give the same root and the same lock file.
std::filesystem::path standardized(const std::filesystem::path& folder) {
    auto normal = std::filesystem::absolute(folder).lexically_normal();
    if (!normal.has_filename() && normal != normal.root_path()) normal = normal.parent_path();
    return normal;
}

} // namespace

Runtime::Runtime(std::optional<path> root, std::optional<path> resources, GameProfile profile,
                 Host host, Sources sources)
    : root_(standardized(root ? *root : host.defaultDataRoot(profile.id))),
      resources_(resources ? *resources : host.resources()), profile_(std::move(profile)),
      host_(std::move(host)), sources_(std::move(sources)) {}

Runtime::path Runtime::selectedEngine() const {
    const auto selection = EngineSelection::read(engineSelectionFile());
    if (selection && EngineManifest::safeComponent(selection->current))
        return root_ / (names::installedEngineStart + selection->current);
    return root_ / names::engine;
}

bool Runtime::exists(const path& location) {
    std::error_code error;
    return std::filesystem::exists(location, error);
}

} // namespace hollisk
