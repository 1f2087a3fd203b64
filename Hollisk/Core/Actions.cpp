#include "Actions.h"

namespace hollisk {

const std::map<std::string, Action, std::less<>>& actions() {
    static const std::map<std::string, Action, std::less<>> table = {};
    return table;
}

} // namespace hollisk
