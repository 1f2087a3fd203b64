#include "DataRoot.h"

#include "Failure.h"

namespace hollisk {

void requireUsableDataRoot(const std::filesystem::path& root) {
    if (root.string().find(':') != std::string::npos)
        throw Failure("Vantry can't use the data folder " + root.string() +
                      ": Wine reads the \":\" in its path as a separator. Choose a folder "
                      "without \":\" in its path.");
}

std::filesystem::path dataRootArgument(const std::string& text) {
    if (text.empty())
        throw Failure("The data folder given with --data-root is empty. Name a folder, or leave "
                      "the option out to use the default one.");
    std::error_code error;
    const auto folder = std::filesystem::absolute(text, error);
    if (error)
        throw Failure("Vantry can't find the data folder " + text +
                      " from the current folder. Give its full path.");
    requireUsableDataRoot(folder);
    return folder;
}

} // namespace hollisk
