#include "App/AlertQueue.h"

#include <algorithm>

namespace hollisk {

void AlertQueue::present(Prompt prompt, bool waitsForSheets) {
    queued_.push_back({std::move(prompt), waitsForSheets});
    showNext();
}

void AlertQueue::answer(bool confirmed) {
    open_ = false;
    auto reply = std::exchange(pendingReply_, nullptr);
    if (reply) reply(confirmed);
    showNext();
}

void AlertQueue::showNext() {
    if (open_) return;
    const bool sheetOpen = sheetOpen_();
    const auto next = std::ranges::find_if(
        queued_, [&](const Queued& queued) { return !(queued.waitsForSheets && sheetOpen); });
    if (next == queued_.end()) return;
    auto prompt = std::move(next->prompt);
    queued_.erase(next);
    open_ = true;
    pendingReply_ = std::move(prompt.reply);
    emit alertRequested(prompt);
}

} // namespace hollisk
