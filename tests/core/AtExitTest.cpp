#include "Base/AtExit.h"

#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

using namespace hollisk;

// A clean-up step's failure never escapes its scope, and never goes unsaid.
TEST(AtExit, AFailingStepIsReportedNeverThrown) {
    struct Case {
        const char* name;
        std::function<void()> step;
        std::vector<std::string> said;
    };
    const Case cases[] = {
        {"succeeds", [] {}, {}},
        {"standard error",
         [] { throw std::runtime_error("the server did not end"); },
         {"the server did not end"}},
        {"anything else", [] { throw 42; }, {"an error that is not a standard exception"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> said;
        int ran = 0;
        EXPECT_NO_THROW({
            const AtExit cleanUp(
                [&] {
                    ++ran;
                    c.step();
                },
                [&](std::string_view what) { said.emplace_back(what); });
        }) << c.name;
        EXPECT_EQ(ran, 1) << c.name;
        EXPECT_EQ(said, c.said) << c.name;
    }
    // A report that fails itself stays inside too.
    EXPECT_NO_THROW({
        const AtExit cleanUp([] { throw std::runtime_error("x"); },
                             [](std::string_view) { throw std::runtime_error("no log"); });
    });
}
