#pragma once

#include "Core/Runtime.h"

#include <functional>
#include <map>
#include <string>

namespace hollisk {

struct ActionOptions {
    bool hud = false; // show the performance overlay in what the action starts
};

using Action = std::function<void(const Runtime&, const ActionOptions&)>;

// What an action does to the data folder. Nearly every action changes it: its command creates
// the folder and holds the update lease and the operation lock around it, refused at once when
// either is taken. An action that only reads it (the report) is wanted most when the folder is
// broken, read-only or on a full disk: its command creates nothing and takes no lock, and the
// action takes what it can by itself. An action that follows a running session (the watch)
// takes no lock either, so that `stop` and a restart are never held up by it; it writes only
// its own small file, atomically.
enum class DataFolderUse { changes, onlyReads, follows };

struct ActionEntry {
    Action perform;
    DataFolderUse use = DataFolderUse::changes;
};

// Every action of "--command", by its exact, case-sensitive name.
const std::map<std::string, ActionEntry, std::less<>>& actions();

} // namespace hollisk
