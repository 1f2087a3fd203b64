/*
 * Holds the shown game settings; a switch changes them locally first, then emits the request that
 * the model turns into a command.
 */
#include "App/GameSettingsChoice.h"

namespace hollisk {

void GameSettingsChoice::take(const GameSettings& chosen, bool waiting) {
    if (chosen == chosen_ && waiting == waiting_) return;
    chosen_ = chosen;
    waiting_ = waiting;
    emit changed();
}

void GameSettingsChoice::chooseRetina(bool on) {
    // The other setting and the waiting flag are carried over unchanged.
    take({.retina = on, .commandIsCtrl = chosen_.commandIsCtrl}, waiting_);
    emit retinaRequested(on);
}

void GameSettingsChoice::chooseCommandIsCtrl(bool on) {
    take({.retina = chosen_.retina, .commandIsCtrl = on}, waiting_);
    emit commandIsCtrlRequested(on);
}

} // namespace hollisk
