#pragma once

#include "Core/Runtime.h"

#include <functional>
#include <span>
#include <string_view>

namespace hollisk {

// One id per action of "--command". The command line and the window both name actions by it:
// the window's own texts for each (App/ActionTexts.cpp) are keyed by the same ids.
enum class Action {
    check,
    prepare,
    setup,
    steam,
    install,
    play,
    playPlain,
    reset,
    stop,
    watch,
    gameWatch,
    restartSteam,
    plainStart,
    report,
    retinaOn,
    retinaOff,
    commandAsCtrl,
    commandAsCommand,
};

struct ActionOptions {
    bool hud = false; // show the performance overlay in what the action starts
};

// What an action does, given the game's environment.
using ActionWork = std::function<void(const Runtime&, const ActionOptions&)>;

// What an action does to the data folder. Nearly every action changes it: its command creates
// the folder and holds the update lease and the operation lock around it, refused at once when
// either is taken. An action that only reads it (the report) is wanted most when the folder is
// broken, read-only or on a full disk: its command creates nothing and takes no lock, and the
// action takes what it can by itself. An action that follows a running session (the watch)
// takes no lock either, so that `stop` and a restart are never held up by it; it writes only
// its own small file, atomically.
enum class DataFolderUse { changes, onlyReads, follows };

struct ActionEntry {
    Action id;
    const char* command;     // the exact, case-sensitive name after "--command"
    const char* description; // one sentence, for the list of actions
    DataFolderUse use;
    ActionWork work;
};

// Every action, one row each, in the order of their names.
std::span<const ActionEntry> actions();
// The action of this exact name, or none.
const ActionEntry* findAction(std::string_view command);
const ActionEntry& entryOf(Action id);

// Says every action with its description, one a line under "Actions:", in the order of their
// names: what a command answers to a name it does not know, on standard error before its error.
void sayActions();

} // namespace hollisk
