#pragma once

#include <chrono>
#include <functional>

namespace testing_support {

// Waits up to `limit` for `condition`, asking it every `interval` and once more at the end:
// whether it became true. For what another process does in its own time; a test waits for it
// rather than sleeping for a guess.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit,
                std::chrono::milliseconds interval = std::chrono::milliseconds(100));

} // namespace testing_support
