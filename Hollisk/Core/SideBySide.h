#pragma once

#include <exception>
#include <functional>

namespace hollisk {

// What a branch of sideBySide throws once the other branch has failed.
struct Cancelled : std::exception {
    const char* what() const noexcept override { return "Cancelled."; }
};

// Runs `side` on a thread of its own while `main` runs on this one, and returns once both have
// ended. The first branch to fail ends the other at once: that one's waits (the runner's, and
// any that call stopIfCancelled) end with Cancelled, and its runner child is killed as the
// branch unwinds. Throws the first real failure, never the Cancelled of the branch it ended.
//
// A thread rather than one loop polling both: each branch is ordinary code that runs its
// programs one after another and waits for each (the engine install alone runs several), so
// the two share only the command's output, whose lines `say` writes whole, and the flag that
// ends a branch. Nothing else of a Runtime changes while it works.
void sideBySide(const std::function<void()>& main, const std::function<void()>& side);

// Throws Cancelled when this thread runs a branch of sideBySide whose other branch has failed.
void stopIfCancelled();

} // namespace hollisk
