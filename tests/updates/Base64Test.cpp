/*
 * Checks that base64 text decodes only in its one canonical spelling and that any deviation gives
 * no value instead of partial bytes.
 */
#include "Updates/Signature.h"

#include <gtest/gtest.h>

using namespace hollisk;

TEST(Base64, StrictDecoding) {
    struct Case {
        const char* name;
        std::string text;
        std::optional<std::string> bytes;
    };
    // Q is 16 and R is 17, so after the byte A, "QQ==" leaves the bits 0000 and "QR==" leaves
    // 0001, which must be refused.
    const Case cases[] = {
        {"empty", "", ""},
        {"three bytes", "QUJD", "ABC"},
        {"one byte, two padding", "QQ==", "A"},
        {"two bytes, one padding", "QUI=", "AB"},
        {"every alphabet end", "+/+/", "\xFB\xFF\xBF"},
        {"leftover bits under two paddings", "QR==", std::nullopt},
        {"leftover bits under one padding", "QUJ=", std::nullopt},
        {"no padding", "QQ", std::nullopt},
        {"padding inside", "QQ==QUJD", std::nullopt},
        {"three paddings", "Q===", std::nullopt},
        {"padding before data", "=QUJ", std::nullopt},
        {"whitespace", "QUJD\n", std::nullopt},
        {"URL alphabet", "-_-_", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decodeBase64(c.text), c.bytes) << c.name;
}
