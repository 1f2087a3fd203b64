#include "App/GameSettingsChoice.h"

namespace hollisk {

void GameSettingsChoice::take(const GameSettings& chosen, bool waiting) {
    if (chosen == chosen_ && waiting == waiting_) return;
    chosen_ = chosen;
    waiting_ = waiting;
    emit changed();
}

} // namespace hollisk
