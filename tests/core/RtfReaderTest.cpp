/*
 * Feeds RTF strings to rtfToHTML and compares the result, where nullopt stands for input that is
 * refused. The first test is a table of small documents, each compared with its whole HTML. The
 * second converts a licence file from the built resources and only probes it for two phrases. The
 * tests share no state, so a case can be added or removed on its own.
 */
#include "Core/RtfReader.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace hollisk;

TEST(RtfReader, Documents) {
    struct Case {
        const char* name;
        std::string rtf;
        std::optional<std::string> html;
    };
    const Case cases[] = {
        {"plain text", R"({\rtf1\ansi Hello world})", "<p>Hello world</p>"},
        {"paragraphs and a line break", R"({\rtf1 One\par Two\line Three})",
         "<p>One</p><p>Two<br>Three</p>"},
        {"bold and italic groups", R"({\rtf1 a {\b bold} {\i it\i0 x} \b on\b0 off})",
         "<p>a <b>bold</b> <i>it</i>x <b>on</b>off</p>"},
        {"tables and info are skipped",
         R"({\rtf1{\fonttbl{\f0 Helvetica;}}{\colortbl;\red0\green0\blue0;}{\stylesheet{\s0 Normal;}}{\info{\title T}}Text})",
         "<p>Text</p>"},
        {"unknown optional destination", R"({\rtf1 a{\*\generator Writer;}b})", "<p>ab</p>"},
        {"hex escapes in Windows-1252", R"({\rtf1 caf\'e9 \'93q\'94 \'96})",
         "<p>caf\xC3\xA9 \xE2\x80\x9Cq\xE2\x80\x9D \xE2\x80\x93</p>"},
        {"unicode with its fallback", R"({\rtf1 \u8220?quoted\u8221?})",
         "<p>\xE2\x80\x9Cquoted\xE2\x80\x9D</p>"},
        {"negative unicode", R"({\rtf1 \u-3913?})", "<p>\xEF\x82\xB7</p>"}, // 65536 - 3913 = U+F0B7
        {"two fallback characters", R"({\rtf1\uc2 \u233ab!})", "<p>\xC3\xA9!</p>"},
        {"escaped braces and markup", R"({\rtf1 \{x\} <a> & \\})", "<p>{x} &lt;a&gt; &amp; \\</p>"},
        {"not RTF", "Hello", std::nullopt},
        {"unclosed document", R"({\rtf1 text)", std::nullopt},
        {"stray closing brace", "{\\rtf1 a}}", "<p>a</p>"},
        {"truncated hex escape", R"({\rtf1 \'e)", std::nullopt},
        {"empty", "", std::nullopt},
        {"surrogate pair as two words", R"({\rtf1 a\u-10179?\u-8704?b})",
         "<p>a\xF0\x9F\x98\x80"
         "b</p>"},
        {"surrogate pair with positive values", R"({\rtf1 \u55357?\u56832?})",
         "<p>\xF0\x9F\x98\x80</p>"},
        {"lone high surrogate", R"({\rtf1 a\u-10179?b})",
         "<p>a\xEF\xBF\xBD"
         "b</p>"},
        {"high surrogate before a paragraph", R"({\rtf1 \u-10179?\par x})",
         "<p>\xEF\xBF\xBD</p><p>x</p>"},
        {"high surrogate ending the document", R"({\rtf1 \u-10179?})", "<p>\xEF\xBF\xBD</p>"},
        {"two high surrogates", R"({\rtf1 \u-10179?\u-10179?\u-8704?})",
         "<p>\xEF\xBF\xBD\xF0\x9F\x98\x80</p>"},
        {"lone low surrogate", R"({\rtf1 \u-8704?})", "<p>\xEF\xBF\xBD</p>"},
        {"value past UTF-16", R"({\rtf1 \u1114112?x})", "<p>\xEF\xBF\xBDx</p>"},
        {"value below UTF-16", R"({\rtf1 \u-70000?x})", "<p>\xEF\xBF\xBDx</p>"},
        {"binary data skipped", "{\\rtf1 a\\bin4 {\\}\xFFz}", "<p>az</p>"},
        {"binary data running past the end", R"({\rtf1 a\bin99 })", std::nullopt},
        {"negative binary length", R"({\rtf1 a\bin-5 b})", "<p>ab</p>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rtfToHTML(c.rtf), c.html) << c.name;
}

TEST(RtfReader, TheShippedLicenceReads) {
    const auto html = rtfToHTML(testing_support::readText(testing_support::builtResources() /
                                                          "Licenses/Apple-GPTK-License.rtf"));
    // Must stop the test on failure, because the lines below dereference the optional.
    ASSERT_TRUE(html);
    EXPECT_NE(html->find("developing, testing or evaluating games on Apple hardware"),
              std::string::npos);
    // A font name belongs to the font table, which must not leak into the visible text.
    EXPECT_EQ(html->find("Helvetica"), std::string::npos);
}
