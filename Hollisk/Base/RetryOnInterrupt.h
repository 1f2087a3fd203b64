#pragma once

#include <cerrno>

namespace hollisk {

// Calls a system call again for as long as a signal interrupts it (fails with EINTR), and
// returns its last result with errno as it left it. Nothing but the call itself: safe between
// fork and exec.
template <typename Call> auto retryOnInterrupt(Call call) {
    for (;;) {
        const auto result = call();
        if (!(result < 0 && errno == EINTR)) return result;
    }
}

} // namespace hollisk
