#pragma once

#include <QString>

namespace hollisk {

// What a button of the window asks a child command of the program to do.
enum class Action {
    setup,
    steam,
    install,
    play,
    check,
    report,
    stop,
    reset,
    restartSteam,
    plainStart
};

// An action's command and texts, all in one table (Action.cpp).
struct ActionTexts {
    QString command; // the child's "--command"
    QString working; // the main button's label while it works, until its output says more
    QString done;    // the notice once it succeeded
    bool startsSteam = false;
    // Its notice stays until Steam's session has been seen and has ended.
    bool noticeWaitsForSteam = false;
};

const ActionTexts& textsOf(Action action);

} // namespace hollisk
