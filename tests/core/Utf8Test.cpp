#include "Utf8.h"

#include <gtest/gtest.h>

using namespace hollisk;

TEST(Utf8, Validity) {
    struct Case {
        const char* name;
        std::string text;
        bool valid;
    };
    const Case cases[] = {
        {"ascii", "hello", true},
        {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xAE", true},
        {"lone continuation", "a\x80", false},
        {"truncated sequence", "\xE2\x82", false},
        {"overlong slash", "\xC0\xAF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"past U+10FFFF", "\xF4\x90\x80\x80", false},
        {"invalid byte", "ok \xFF\xFE", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isValidUTF8(c.text), c.valid) << c.name;
}

TEST(Utf8, LastCharactersCountsCodePointsNotBytes) {
    EXPECT_EQ(lastCharacters("abc", 5), "abc");
    EXPECT_EQ(lastCharacters("abc", 2), "bc");
    EXPECT_EQ(lastCharacters("a\xC3\xA9\xE2\x82\xAC", 2), "\xC3\xA9\xE2\x82\xAC");
    EXPECT_EQ(lastCharacters("", 3), "");
}
