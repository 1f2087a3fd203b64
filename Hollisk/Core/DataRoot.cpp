/*
 * Decides whether a folder may serve as a game's data root, and creates it or closes it to other
 * users. The checks change nothing on disk and throw Failure with a text for the user. Those that
 * compare places work on resolved paths, so a link or a ".." cannot hide an overlap. A folder that
 * does not exist yet can pass, as the checks may run before it is created.
 */
#include "Core/DataRoot.h"

#include "Core/Failure.h"
#include "Core/FailurePhrases.h"
#include "Core/Files.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace hollisk {

namespace {

// weakly_canonical follows links in the part of the path that exists and only tidies the rest, so
// a folder still to be created can be compared too. If it fails, the path is tidied as text alone.
std::filesystem::path resolved(const std::filesystem::path& folder) {
    std::error_code error;
    auto result = std::filesystem::weakly_canonical(folder, error);
    return error ? folder.lexically_normal() : result;
}

// Whether `inner` is `outer` or lies inside it (both resolved).
bool within(const std::filesystem::path& inner, const std::filesystem::path& outer) {
    // Against "/a/b", the path "/a/b/c" gives "c" and "/a/b" itself gives ".", both within; "/a/x"
    // gives "../x", which is outside. An empty result means that no relative path exists.
    const auto rest = inner.lexically_relative(outer);
    return !rest.empty() && *rest.begin() != "..";
}

} // namespace

void requireOwnDataRoot(const std::filesystem::path& root) {
    // stat follows links, so the owner of the folder behind a link counts. A folder that cannot be
    // examined, such as a missing one, passes here.
    struct stat status {};
    if (::stat(root.c_str(), &status) != 0 || status.st_uid == ::geteuid()) return;
    throw Failure("The data folder " + root.string() +
                  " belongs to another user of this computer, whose game and Steam only they can "
                  "set up, open or stop. Run Vantry as that user. Nothing was changed.");
}

void requireUsableDataRoot(const std::filesystem::path& root) {
    if (root.string().find(':') != std::string::npos)
        throw Failure(std::string("Vantry ") + phrases::unusableDataFolder + " " + root.string() +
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
    // Checked on the absolute path, because a ":" may come from the current folder and not from
    // the text given.
    requireUsableDataRoot(folder);
    return folder;
}

void requireSeparateDataRoot(const std::filesystem::path& root, const Host& host,
                             const std::vector<GameProfile>& profiles, const std::string& gameID) {
    // A session is what runs from the data root's engine; "stop" ends it. Each refusal below
    // keeps that from reaching programs that are not this game's.
    const auto folder = resolved(root);
    const std::string start =
        std::string("Vantry ") + phrases::unusableDataFolder + " " + root.string() + ": ";
    // Stands before the test for the app's folder, which the root would fail as well, so that the
    // message names the real reason.
    if (folder == folder.root_path())
        throw Failure(start + "it is the whole disk. Choose a folder of its own for the game.");
    if (folder == resolved(host.home))
        throw Failure(start + "it is your home folder, where the game's files would mix with "
                              "yours. Choose a folder of its own for the game.");
    const auto bundle = host.contents().parent_path();
    if (within(resolved(bundle), folder))
        throw Failure(start + "it holds Vantry itself (" + bundle.string() +
                      "). Choose a folder outside the app's folder.");
    // A command's lock and logs there would change the app, whose files must stay as signed.
    if (within(folder, resolved(bundle)))
        throw Failure(start + "it is inside Vantry itself (" + bundle.string() +
                      "). Choose a folder outside the app's folder.");
    for (const auto& profile : profiles) {
        if (profile.id == gameID) continue;
        const auto other = host.defaultDataRoot(profile.id);
        // Both directions count: a folder inside another game's would be mixed into it, and one
        // around it would contain that game's engine.
        if (within(folder, resolved(other)) || within(resolved(other), folder))
            throw Failure(start + "it overlaps the data folder of " + profile.title + " (" +
                          other.string() + "). Choose a folder of its own for each game.");
    }
}

void createPrivateFolderAndParents(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder.parent_path());
    // Giving the mode to mkdir leaves no moment in which others could open the new folder. Missing
    // parents get the usual permissions.
    if (::mkdir(folder.c_str(), 0700) == 0) return;
    const int error = errno;
    // An existing folder, or a link to one, is accepted with its permissions unchanged. Anything
    // else of that name is reported as "not a folder", which says more than "already exists".
    if (error != EEXIST || !std::filesystem::is_directory(folder))
        throw fileError("Could not create the folder", folder, error == EEXIST ? ENOTDIR : error);
}

void closeFolderToOthers(const std::filesystem::path& folder) {
    struct stat status {};
    // lstat does not follow links, so a link is left alone, as are another user's folder and one
    // already closed.
    if (::lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) ||
        status.st_uid != ::geteuid() || (status.st_mode & 077) == 0)
        return;
    // Keeps the owner's own bits and drops the rest: 0755 becomes 0700, and 0550 becomes 0500.
    if (::chmod(folder.c_str(), status.st_mode & 0700) != 0)
        throw fileError("Could not make the folder private", folder, errno);
}

} // namespace hollisk
