// The downloaded appcast is read with a bound of its own: curl's size limit does nothing for a
// response that announces no length, and the watch on the growing file looks only every tenth
// of a second, so a fast server can leave a larger file behind.
#include "TestSupport.h"
#include "Updates/Appcast.h"

#include <gtest/gtest.h>

using namespace hollisk;
using namespace testing_support;

TEST(AppcastFile, readsAFeedUpToTheLimitAndRefusesOneByteMore) {
    TempDir dir;
    const auto feed = dir / "appcast.xml";
    const std::string head = "<rss version=\"2.0\"><channel></channel></rss>";
    writeText(feed, head + std::string(largestFeed - head.size(), ' '));
    EXPECT_EQ(readAppcastFile(feed).size(), largestFeed);
    EXPECT_TRUE(parseAppcast(readAppcastFile(feed)).empty());

    writeText(feed, head + std::string(largestFeed - head.size() + 1, ' '));
    try {
        readAppcastFile(feed);
        FAIL() << "a feed past the limit was read";
    } catch (const std::filesystem::filesystem_error& error) {
        EXPECT_EQ(error.code(), std::errc::file_too_large);
        EXPECT_EQ(error.path1(), feed);
    }
}
