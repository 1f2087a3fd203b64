/*
 * Reads a bundle's version pair, first from property lists written in the test and then from the
 * bundle the build made. The table fixes which documents give a version at all and what the
 * display version falls back to. The second test goes through the bundle's folder instead and
 * compares with the version compiled into the test.
 */
#include "Updates/BundleVersion.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace hollisk;

TEST(BundleVersion, FromThePropertyList) {
    // Wraps the entries in the smallest valid document, so each row differs only in what it puts
    // into the top dictionary.
    const auto plist = [](const std::string& entries) {
        return QByteArray::fromStdString("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>" +
                                         entries + "</dict></plist>");
    };
    struct Case {
        const char* name;
        QByteArray document;
        std::optional<std::pair<QString, QString>> expected; // version, display version
    };
    const Case cases[] = {
        {"both",
         plist("<key>CFBundleShortVersionString</key><string>1.2</string>"
               "<key>CFBundleVersion</key><string>1.2.7</string>"),
         std::pair{QStringLiteral("1.2.7"), QStringLiteral("1.2")}},
        {"no short version", plist("<key>CFBundleVersion</key><string> 2.0 </string>"),
         std::pair{QStringLiteral("2.0"), QStringLiteral("2.0")}},
        {"only a short version", plist("<key>CFBundleShortVersionString</key><string>9</string>"),
         std::nullopt},
        {"a nested dictionary does not count",
         plist("<key>Other</key><dict><key>CFBundleVersion</key><string>9</string></dict>"),
         std::nullopt},
        {"a value that is not a string", plist("<key>CFBundleVersion</key><integer>3</integer>"),
         std::nullopt},
        {"an empty version", plist("<key>CFBundleVersion</key><string></string>"), std::nullopt},
        {"not a property list",
         "<rss><dict><key>CFBundleVersion</key><string>1</string></dict></rss>", std::nullopt},
        {"broken XML", plist("<key>CFBundleVersion</key><string>1.1"), std::nullopt},
    };
    for (const auto& c : cases) {
        const auto version = BundleVersion::fromPropertyList(c.document);
        // Must stop the test on a mismatch, because the lines below dereference both optionals.
        ASSERT_EQ(version.has_value(), c.expected.has_value()) << c.name;
        if (!version) continue;
        EXPECT_EQ(version->version, c.expected->first) << c.name;
        EXPECT_EQ(version->displayVersion, c.expected->second) << c.name;
    }
}

TEST(BundleVersion, TheBuiltBundleStatesTheProjectVersion) {
    // Two levels up from Contents/Resources is the bundle's own folder.
    const auto bundle = testing_support::builtResources().parent_path().parent_path();
    const auto version = BundleVersion::of(bundle);
    ASSERT_TRUE(version);
    // Both values must equal the project version.
    EXPECT_EQ(version->version, QStringLiteral(VANTRY_VERSION));
    EXPECT_EQ(version->displayVersion, QStringLiteral(VANTRY_VERSION));
}
