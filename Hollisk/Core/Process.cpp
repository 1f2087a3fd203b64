/*
 * Starts a program in one of two ways, after building the null-terminated argument and environment
 * arrays that both use. Without a detachment the child is handed to spawnTiedChild; with one,
 * posix_spawn starts it in a session of its own, with a given working folder and no input.
 */
#include "Core/Process.h"

#include "Platform/SpawnIsolation.h"
#include "Platform/SpawnWorkingFolder.h"
#include "Platform/TiedChild.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <system_error>
#include <unistd.h>

extern char** environ;

namespace hollisk {

namespace {

// The destructor frees the actions on the throwing path as well.
struct SpawnActions {
    posix_spawn_file_actions_t actions;
    SpawnActions() { posix_spawn_file_actions_init(&actions); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions); }
};

struct SpawnAttributes {
    posix_spawnattr_t attributes;
    SpawnAttributes() { posix_spawnattr_init(&attributes); }
    ~SpawnAttributes() { posix_spawnattr_destroy(&attributes); }
};

} // namespace

pid_t spawnProcess(const std::filesystem::path& executable,
                   const std::vector<std::string>& arguments,
                   const std::optional<Environment>& environment, int output,
                   const std::optional<Detachment>& detachment) {
    std::vector<char*> argv;
    const std::string program = executable.string();
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    std::vector<std::string> entries;
    std::vector<char*> envp;
    if (environment) {
        // Pointers are taken only once the list is complete: a growing vector moves its strings,
        // and a short one such as "A=1" may keep its characters inside the moved object.
        for (const auto& [name, value] : *environment)
            entries.push_back(name + "=" + value);
        for (auto& entry : entries)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
    }

    // No environment means inheriting this process's own; an empty one gives the child no
    // variables at all.
    char* const* childEnvironment = environment ? envp.data() : environ;
    if (!detachment) return spawnTiedChild(program.c_str(), argv.data(), childEnvironment, output);

    SpawnActions files;
    // File actions run in the order added. Output is duplicated before standard input is replaced,
    // so it would survive even as descriptor 0.
    posix_spawn_file_actions_adddup2(&files.actions, output, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&files.actions, output, STDERR_FILENO);
    posix_spawn_file_actions_addopen(&files.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    addWorkingFolder(files.actions, detachment->workingFolder.c_str());
    const short isolation = closeInheritedDescriptors(files.actions);
    SpawnAttributes attributes;
    // A command ignores SIGPIPE; what it leaves running must not inherit that.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes.attributes, &defaults);
    // The default signal set above takes effect only with POSIX_SPAWN_SETSIGDEF.
    posix_spawnattr_setflags(&attributes.attributes,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | isolation);

    pid_t child = 0;
    const int error = ::posix_spawn(&child, program.c_str(), &files.actions, &attributes.attributes,
                                    argv.data(), childEnvironment);
    // posix_spawn returns its error number instead of setting errno.
    if (error != 0)
        throw std::system_error(error, std::generic_category(), "Could not start " + program);
    return child;
}

} // namespace hollisk
