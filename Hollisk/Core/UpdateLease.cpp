#include "Core/UpdateLease.h"

#include "Core/FailurePhrases.h"
#include "Core/Files.h"

namespace hollisk {

namespace {

const std::filesystem::path& withParent(const std::filesystem::path& location) {
    createFolderAndParents(location.parent_path());
    return location;
}

} // namespace

UpdateLease::UpdateLease(bool exclusive, const std::filesystem::path& location)
    : lock_(withParent(location), exclusive, "Could not open the update lock.",
            std::string("An update or launch is ") + phrases::alreadyInProgress +
                ". Please wait for it to finish.") {}

} // namespace hollisk
