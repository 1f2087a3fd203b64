/*
 * Checks the UTF-8 helpers with valid, broken and cut-off byte sequences written as escapes.
 * Validity judges a whole text, lastCharacters counts characters from the end, and completeLength
 * says how many bytes of a chunk can be decoded before more arrive.
 */
#include "Core/Utf8.h"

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
    for (const auto& c : cases)
        EXPECT_EQ(isValidUTF8(c.text), c.valid) << c.name;
}

TEST(Utf8, LastCharactersCountsCodePointsNotBytes) {
    // Asking for more characters than there are gives the whole text.
    EXPECT_EQ(lastCharacters("abc", 5), "abc");
    EXPECT_EQ(lastCharacters("abc", 2), "bc");
    // The two characters take two and three bytes, so five bytes come back for a count of 2.
    EXPECT_EQ(lastCharacters("a\xC3\xA9\xE2\x82\xAC", 2), "\xC3\xA9\xE2\x82\xAC");
    EXPECT_EQ(lastCharacters("", 3), "");
}

TEST(Utf8, CompleteLengthHoldsBackOnlyAnUnfinishedLastCharacter) {
    // The expected value counts bytes, not characters. One letter and two bytes of a three-byte
    // character give 1: the unfinished two wait for the rest.
    const struct {
        const char* name;
        std::string bytes;
        size_t complete;
    } cases[] = {
        {"empty", "", 0},
        {"ASCII", "abc", 3},
        {"whole three-byte character", "a\xE2\x80\xA6", 4},
        {"three-byte character cut after one", "a\xE2", 1},
        {"three-byte character cut after two", "a\xE2\x80", 1},
        {"four-byte character cut after three", "\xF0\x9F\x8E", 0},
        {"whole four-byte character", "\xF0\x9F\x8E\xAE", 4},
        {"two-byte lead at the end", "ab\xC3", 2},
        // Stray continuation bytes are no one's start: the decoder replaces them.
        {"stray continuation bytes", "a\x80\x80\x80\x80", 5},
        {"invalid byte at the end", "a\xFF", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(completeLength(c.bytes), c.complete) << c.name;
}
