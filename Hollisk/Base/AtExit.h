#pragma once

#include <functional>

namespace hollisk {

// Runs a clean-up step on every way out of a scope. It must not throw past here: the work has
// already succeeded or failed by then, so its own error is dropped.
class AtExit {
  public:
    explicit AtExit(std::function<void()> step) : step_(std::move(step)) {}
    AtExit(const AtExit&) = delete;
    AtExit& operator=(const AtExit&) = delete;
    ~AtExit() {
        try {
            step_();
        } catch (...) {
        }
    }

  private:
    std::function<void()> step_;
};

} // namespace hollisk
