#include "Core/Uuid.h"

#include <gtest/gtest.h>
#include <regex>

using namespace hollisk;

TEST(Uuid, CanonicalUpperCaseVersion4) {
    // 8-4-4-4-12 upper-case digits; version 4 and the RFC 4122 variant (8, 9, A or B).
    const std::regex canonical(
        "[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
    for (int i = 0; i < 64; ++i) {
        const auto uuid = makeUUID();
        EXPECT_TRUE(std::regex_match(uuid, canonical)) << uuid;
    }
}
