#include "Actions.h"

namespace hollisk {

const std::map<std::string, Action, std::less<>>& actions() {
    static const std::map<std::string, Action, std::less<>> table = {
        {"check", [](const Runtime& runtime, const ActionOptions&) { runtime.check(); }},
        {"stop", [](const Runtime& runtime, const ActionOptions&) { runtime.stop(); }},
    };
    return table;
}

} // namespace hollisk
