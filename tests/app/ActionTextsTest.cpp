#include "App/ActionTexts.h"

#include "Core/Actions.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

using namespace hollisk;

namespace {

template <typename Rows, typename Id> std::vector<Action> sortedIds(const Rows& rows, Id id) {
    std::vector<Action> ids;
    for (const auto& row : rows)
        ids.push_back(row.*id);
    std::ranges::sort(ids);
    return ids;
}

} // namespace

// An action added to one table and not the other would reach the window as a button that starts
// nothing, or the command line as a name nobody decided about.
TEST(ActionTables, TheWindowAndTheCommandLineNameTheSameActionsOnce) {
    const auto core = sortedIds(actions(), &ActionEntry::id);
    const auto window = sortedIds(windowActions(), &ActionTextsRow::action);
    EXPECT_EQ(window, core);
    EXPECT_EQ(std::ranges::adjacent_find(core), core.end()) << "an id twice in Core's table";
    for (const auto& entry : actions()) {
        EXPECT_EQ(findAction(entry.command), &entry) << entry.command;
        EXPECT_EQ(&entryOf(entry.id), &entry) << entry.command;
    }
}
