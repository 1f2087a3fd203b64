/*
 * Pins down which engine manifests validate() accepts, the message it gives for the rest, and how
 * a manifest is read from JSON. The validation rows start from one valid manifest, change it and
 * turn the outcome into text, so success and the three messages compare as plain strings. Decoding
 * is tested apart, because it checks shape and types and leaves the rules to validate(): the
 * manifest it reads successfully here has no bin/wineserver and a two-character hash.
 */
#include "Core/EngineManifest.h"

#include "Core/Failure.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace hollisk;

namespace {

// Has the 64 hex digits a digest needs: the rows below show that 63 digits, or a "g" among them,
// are refused.
const std::string sha(64, 'a');
const std::string unsupported = "Unsupported engine manifest format.";
const std::string invalidManifest = "Invalid engine update manifest.";
const std::string invalidEntry = "Invalid engine update path or hash.";

EngineManifest good() {
    return {.version = "8-0",
            .files = {{"bin/wine", sha}, {"bin/wineserver", sha}, {"lib/wine/ntdll.so", sha}},
            .hashFormat = std::nullopt};
}

// Gives "" when validate() returns, so one comparison covers both outcomes. An exception other
// than Failure passes through and fails the test.
std::string verdict(const EngineManifest& manifest) {
    try {
        manifest.validate();
        return "";
    } catch (const Failure& failure) {
        return failure.description();
    }
}

} // namespace

TEST(EngineManifest, SafeComponent) {
    for (const char* safe : {"8", "wine-8-0", "ABC-123", "x"})
        EXPECT_TRUE(EngineManifest::safeComponent(safe)) << safe;
    // "8.0" is refused for its dot, which is why versions here are written "8-0". The last entry
    // is an accented letter in UTF-8, two bytes outside ASCII.
    for (const char* unsafe : {"", ".", "8.0", "a_b", "a b", "a/b", "..", "caf\xC3\xA9"})
        EXPECT_FALSE(EngineManifest::safeComponent(unsafe)) << unsafe;
    // The length limit lies between these two: 99 characters pass, 100 do not.
    EXPECT_TRUE(EngineManifest::safeComponent(std::string(99, 'a')));
    EXPECT_FALSE(EngineManifest::safeComponent(std::string(100, 'a')));
}

TEST(EngineManifest, Validation) {
    struct Case {
        const char* name;
        std::function<void(EngineManifest&)> change;
        std::string expected;
    };
    // The row "format checked first" breaks two rules at once to fix the order in which they are
    // reported. Path and digest rows add an entry beside the valid ones, so the required files are
    // still there and the new entry alone can fail. The path with a NUL needs its explicit length
    // of 7: without it the string would end at "lib/x".
    const Case cases[] = {
        {"good", [](EngineManifest&) {}, ""},
        {"known hash format", [](EngineManifest& m) { m.hashFormat = "unsigned-macho-sha256-v1"; },
         ""},
        {"other hash format", [](EngineManifest& m) { m.hashFormat = "sha1"; }, unsupported},
        {"format checked first", [](EngineManifest& m) { m.hashFormat = "x", m.version = ""; },
         unsupported},
        {"empty version", [](EngineManifest& m) { m.version = ""; }, invalidManifest},
        {"dotted version", [](EngineManifest& m) { m.version = "8.0"; }, invalidManifest},
        {"no files", [](EngineManifest& m) { m.files.clear(); }, invalidManifest},
        {"no wineserver", [](EngineManifest& m) { m.files.erase("bin/wineserver"); },
         invalidManifest},
        {"absolute path", [](EngineManifest& m) { m.files["/etc/passwd"] = sha; }, invalidEntry},
        {"doubled slash", [](EngineManifest& m) { m.files["lib//x"] = sha; }, invalidEntry},
        {"trailing slash", [](EngineManifest& m) { m.files["lib/"] = sha; }, invalidEntry},
        {"dot piece", [](EngineManifest& m) { m.files["lib/./x"] = sha; }, invalidEntry},
        {"dot dot piece", [](EngineManifest& m) { m.files["../x"] = sha; }, invalidEntry},
        {"empty path", [](EngineManifest& m) { m.files[""] = sha; }, invalidEntry},
        {"NUL in a path", [](EngineManifest& m) { m.files[std::string("lib/x\0y", 7)] = sha; },
         invalidEntry},
        {"newline in a path", [](EngineManifest& m) { m.files["lib/x\ny"] = sha; }, invalidEntry},
        {"DEL in a path", [](EngineManifest& m) { m.files["lib/x\x7F"] = sha; }, invalidEntry},
        {"short digest", [](EngineManifest& m) { m.files["x"] = std::string(63, 'a'); },
         invalidEntry},
        {"non-hex digest", [](EngineManifest& m) { m.files["x"] = std::string(63, 'a') + "g"; },
         invalidEntry},
        {"uppercase digest", [](EngineManifest& m) { m.files["x"] = std::string(64, 'A'); }, ""},
        {"name beginning with dots", [](EngineManifest& m) { m.files["..x"] = sha; }, ""},
    };
    for (const auto& c : cases) {
        EngineManifest manifest = good();
        c.change(manifest);
        EXPECT_EQ(verdict(manifest), c.expected) << c.name;
    }
}

TEST(EngineManifest, Decoding) {
    // An unknown key is ignored, and a null hashFormat reads as no value.
    const auto manifest =
        nlohmann::json::parse(
            R"({"version":"8-0","files":{"bin/wine":"ab"},"hashFormat":null,"other":true})")
            .get<EngineManifest>();
    EXPECT_EQ(manifest.version, "8-0");
    EXPECT_EQ(manifest.files.at("bin/wine"), "ab");
    EXPECT_FALSE(manifest.hashFormat);

    // A missing version, a number as hash and an array for files end in the JSON library's own
    // exception, not in a Failure.
    for (const char* text :
         {R"({"files":{}})", R"({"version":"1","files":{"a":1}})", R"({"version":"1","files":[]})"})
        EXPECT_THROW(nlohmann::json::parse(text).get<EngineManifest>(), nlohmann::json::exception)
            << text;
}
