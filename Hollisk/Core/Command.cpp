#include "Core/Command.h"

#include "Core/Actions.h"
#include "Core/DataFolderNames.h"
#include "Core/DataRoot.h"
#include "Core/Failure.h"
#include "Core/FailurePhrases.h"
#include "Core/FileLock.h"
#include "Core/Runtime.h"
#include "Core/Say.h"
#include "Core/UpdateLease.h"

#include <csignal>

namespace hollisk {

int runCommand(const std::string& action, const Entry& entry, bool hud, const Host& host,
               const Sources& sources) {
    // A reader that goes away (the window that started us died) must not stop us half-way:
    // writes to it fail quietly and the command finishes and cleans up as usual.
    std::signal(SIGPIPE, SIG_IGN);
    try {
        const Runtime runtime(entry.overrideRoot, std::nullopt, entry.selectedProfile, host,
                              sources);
        const ActionOptions options{.hud = hud};
        const ActionEntry* found = findAction(action);
        if (found && found->use == DataFolderUse::onlyReads) {
            found->work(runtime, options);
            return 0;
        }
        requireOwnDataRoot(runtime.root());
        if (found && found->use == DataFolderUse::follows) {
            found->work(runtime, options);
            return 0;
        }
        const UpdateLease lease(false, host.updateLeaseFile());
        createPrivateFolderAndParents(runtime.root());
        const FileLock lock(runtime.root() / names::operationLock, true,
                            "Could not open the operation lock.",
                            std::string("Another setup or launch is ") +
                                phrases::alreadyInProgress + ". Please wait for it to finish.");
        // Only once the lock is ours: a busy data folder is reported as busy, whatever was asked.
        if (!found) {
            sayActions();
            throw Failure("Unknown action.");
        }
        found->work(runtime, options);
        return 0;
    } catch (const TimedOut&) {
        // The lock and the lease are already released: locals end before a handler runs.
        say("ERROR: This is taking longer than expected. Please try again. Your downloads are "
            "kept.");
    } catch (const std::exception& error) {
        say(std::string("ERROR: ") + error.what());
    }
    return 1;
}

} // namespace hollisk
