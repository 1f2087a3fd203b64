#include "Core/SideBySide.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace hollisk {

namespace {

// The flag of the sideBySide run this thread works for; none outside one.
thread_local const std::atomic<bool>* branchEnded = nullptr;

class Branch {
  public:
    explicit Branch(const std::atomic<bool>& ended) : previous_(branchEnded) {
        branchEnded = &ended;
    }
    Branch(const Branch&) = delete;
    Branch& operator=(const Branch&) = delete;
    ~Branch() { branchEnded = previous_; }

  private:
    const std::atomic<bool>* previous_;
};

} // namespace

void sideBySide(const std::function<void()>& main, const std::function<void()>& side) {
    std::atomic<bool> ended = false;
    std::mutex lock;
    std::exception_ptr first;
    const auto work = [&](const std::function<void()>& branch) {
        const Branch scope(ended);
        try {
            branch();
        } catch (const Cancelled&) {
            // Ended by the other branch, whose failure is the one to show.
        } catch (...) {
            const std::scoped_lock guard(lock);
            if (!first) first = std::current_exception();
            ended = true;
        }
    };
    std::thread thread(work, std::cref(side));
    work(main);
    thread.join();
    if (first) std::rethrow_exception(first);
}

void stopIfCancelled() {
    if (branchEnded && *branchEnded) throw Cancelled();
}

} // namespace hollisk
