// "steamapps/libraryfolders.vdf": a list read or refused, never a crash, and read the same way
// each time.
#include "Core/Failure.h"
#include "Core/LibraryFolders.h"
#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto text = fuzz::text(data, size);
    try {
        const auto paths = hollisk::libraryFolderPaths(text);
        fuzz::require(paths.size() <= size, "no more paths than the text has characters");
        fuzz::require(hollisk::libraryFolderPaths(text) == paths, "read the same each time");
    } catch (const hollisk::Failure&) {
        // Not a list of libraries: the reset refuses, nothing is built from it.
    }
    return 0;
}
