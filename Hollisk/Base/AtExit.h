#pragma once

#include <exception>
#include <functional>
#include <string_view>
#include <utility>

namespace hollisk {

// Runs a clean-up step on every way out of a scope. The work has already succeeded or failed by
// then, so the step's own error must not replace its outcome: it goes to `failed` (the caller's
// log line, since Base knows no log), never past here.
class AtExit {
  public:
    using Failed = std::function<void(std::string_view what)>;

    AtExit(std::function<void()> step, Failed failed)
        : step_(std::move(step)), failed_(std::move(failed)) {}
    AtExit(const AtExit&) = delete;
    AtExit& operator=(const AtExit&) = delete;
    ~AtExit() {
        try {
            step_();
        } catch (const std::exception& error) {
            report(error.what());
        } catch (...) {
            report("an error that is not a standard exception");
        }
    }

  private:
    void report(std::string_view what) const noexcept {
        try {
            failed_(what);
        } catch (...) {
            // A log line that cannot be written has nowhere else to go.
        }
    }

    std::function<void()> step_;
    Failed failed_;
};

} // namespace hollisk
