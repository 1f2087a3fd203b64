#include "Core/Log.h"

#include <gtest/gtest.h>

using namespace hollisk;

namespace {

// What logging writes to standard error while `log` runs.
template <typename Log> std::string loggedBy(Log log) {
    testing::internal::CaptureStderr();
    log();
    return testing::internal::GetCapturedStderr();
}

} // namespace

TEST(Log, OneWholeLineAfterItsCategory) {
    struct Case {
        LogCategory category;
        std::string what;
        std::string line;
    };
    const Case cases[] = {
        {LogCategory::files, "a file went", "files: a file went\n"},
        {LogCategory::processes, "a child went", "processes: a child went\n"},
        {LogCategory::session, "a server went", "session: a server went\n"},
        {LogCategory::host, "a version went", "host: a version went\n"},
        {LogCategory::updates, "an update went", "updates: an update went\n"},
        // A child's output in a failure's text must not make lines of its own.
        {LogCategory::files, "first\nsecond\r\nthird", "files: first second  third\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(loggedBy([&] { logFailure(c.category, c.what); }), c.line) << c.line;
}

TEST(Log, TheSameFailureIsLoggedOncePerProcess) {
    const auto logged = loggedBy([] {
        for (int poll = 0; poll < 3; ++poll) {
            logFailure(LogCategory::session, "met on every poll");
            logFailure(LogCategory::files, "met on every poll"); // another category: another line
        }
    });
    EXPECT_EQ(logged, "session: met on every poll\nfiles: met on every poll\n");
}
