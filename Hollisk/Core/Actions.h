#pragma once

#include "Runtime.h"

#include <functional>
#include <map>
#include <string>

namespace hollisk {

struct ActionOptions {
    bool hud = false; // show the performance overlay in what the action starts
};

using Action = std::function<void(const Runtime&, const ActionOptions&)>;

// Every action of "--command", by its exact, case-sensitive name.
const std::map<std::string, Action, std::less<>>& actions();

} // namespace hollisk
