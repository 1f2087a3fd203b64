#pragma once

#include "Core/Actions.h"

#include <QString>
#include <optional>
#include <span>

namespace hollisk {

// What the window shows of an action that a button runs as a child command.
struct ActionTexts {
    QString working; // the main button's label while it works, until its output says more
    QString done;    // the notice once it succeeded
    bool startsSteam = false;
    // Its notice stays until Steam's session has been seen and has ended.
    bool noticeWaitsForSteam = false;
};

// One row per action of Core's list, keyed by its id: its texts, or none for an action that
// only the command line offers.
struct ActionTextsRow {
    Action action;
    std::optional<ActionTexts> texts;
};

std::span<const ActionTextsRow> windowActions();

// The window's texts of an action, or none when no button runs it.
const ActionTexts* textsOf(Action action);

} // namespace hollisk
