// The reader of Windows images, on small images made for each case.
#include "Core/PeImage.h"

#include "Core/ApiSetSchema.h"
#include "CraftedPe.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace hollisk;
using namespace testing_support;

namespace {

// One line per import ("KERNEL32.dll GetTickCount", "ws2_32.dll #23 delayed") and per export
// ("export Sleep", "export #3 -> NTDLL.RtlSleep").
std::string listing(const PeImage& image) {
    // The text runs through the imports, then the named exports, then the exports by ordinal, so
    // an export that has a name appears twice: Sleep is "export Sleep" and again "export #5".
    std::string text;
    for (const auto& library : image.imports)
        for (const auto& function : library.functions)
            text +=
                library.name + " " +
                (function.ordinal ? "#" + std::to_string(*function.ordinal) : function.function) +
                (library.delayed ? " delayed" : "") + "\n";
    for (const auto& [name, entry] : image.exportsByName)
        text += "export " + name + (entry.forwarder ? " -> " + *entry.forwarder : "") + "\n";
    for (const auto& [ordinal, entry] : image.exportsByOrdinal)
        text += "export #" + std::to_string(ordinal) +
                (entry.forwarder ? " -> " + *entry.forwarder : "") + "\n";
    return text;
}

// One image with the kinds of entry that listing() tells apart: imports by name and by number, a
// delayed library, and exports that are named, unnamed and forwarded. The two widths differ in
// nothing else but the machine, so both must give the same listing.
CraftedPe everyTable(bool wide) {
    CraftedPe image;
    image.wide = wide;
    image.machine = wide ? 0x8664 : 0x14c;
    // Ordinals count up from this base in the order of the exports below: Sleep is 5, the unnamed
    // export 6 and Wait 7.
    image.ordinalBase = 5;
    image.exports = {{"Sleep", ""}, {"", ""}, {"Wait", "NTDLL.RtlWait"}};
    image.imports = {{"KERNEL32.dll", {"GetTickCount", "#12"}},
                     {"ws2_32.dll", {"#23"}, true},
                     {"user32.dll", {"MessageBoxW"}}};
    return image;
}

} // namespace

TEST(PeImage, ReadsImportsAndExportsOfBothWidths) {
    // user32.dll stands before ws2_32.dll although the image names it last, because delayed
    // libraries are listed after the ordinary ones. The export without a name shows up by its
    // ordinal alone, as #6.
    const std::string expected = "KERNEL32.dll GetTickCount\n"
                                 "KERNEL32.dll #12\n"
                                 "user32.dll MessageBoxW\n"
                                 "ws2_32.dll #23 delayed\n"
                                 "export Sleep\n"
                                 "export Wait -> NTDLL.RtlWait\n"
                                 "export #5\n"
                                 "export #6\n"
                                 "export #7 -> NTDLL.RtlWait\n";
    for (const bool wide : {true, false}) {
        SCOPED_TRACE(wide ? "PE32+" : "PE32");
        const auto bytes = everyTable(wide).bytes();
        const auto fromMemory = PeImage::parse(bytes);
        EXPECT_EQ(listing(fromMemory), expected);
        EXPECT_EQ(fromMemory.machine, wide ? PeImage::Machine::x86_64 : PeImage::Machine::i386);

        // From a file, read in blocks: the same, also with a large tail it never reads.
        TempDir dir;
        writeText(dir / "crafted.dll", bytes + std::string(300 * 1024, 'x'));
        EXPECT_EQ(listing(PeImage::read(dir / "crafted.dll")), expected);
    }
}

TEST(PeImage, RefusesWhatIsNotAWellFormedImage) {
    const auto good = everyTable(true).bytes();
    // Overwrites bytes in place and keeps the length, so what lies behind them stays at its
    // offset. The offsets follow the PE layout: the signature at 0x40, the section count 6 bytes
    // on, the optional header at 0x40 + 4 + 20 = 0x58 and, in PE32+, the export directory 112
    // bytes into that.
    auto spoiled = [&](std::size_t at, std::string with) {
        auto bytes = good;
        bytes.replace(at, with.size(), with);
        return bytes;
    };
    CraftedPe longName = everyTable(true);
    // The name has 5000 + 4 = 5004 characters and lies whole inside the image, so it is its length
    // that must be refused and not a read past the end.
    longName.imports[0].dll = std::string(5000, 'k') + ".dll";
    // Strings with zero bytes are given their length, since a plain literal would end at the first
    // zero. The numbers are little-endian: c8 00 is 200 sections, and 71 11 01 00 is 0x11171, or
    // 70001 exports.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"a text file", std::string(200, 'a')},
        {"no PE signature", spoiled(0x40, "NE")},
        {"cut inside the headers", good.substr(0, 0x100)},
        {"cut inside the tables", good.substr(0, 0x500)},
        {"too many sections", spoiled(0x46, std::string("\xc8\x00", 2))},
        {"an unknown optional header", spoiled(0x58, std::string("\x07\x01", 2))},
        {"an export table outside every section",
         spoiled(0x58 + 112, std::string("\x00\x00\x90\x00", 4))},
        {"too many exports",
         spoiled(CraftedPe::exportTableOffset + 20, std::string("\x71\x11\x01\x00", 4))},
        {"a name longer than any", longName.bytes()},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        EXPECT_THROW(PeImage::parse(each.bytes), PeError);
    }
}

namespace {

// An API set table (version 6) with these sets, each mapped to its host ("" for none).
std::string apiSetTable(const std::vector<std::pair<std::string, std::string>>& sets) {
    // A header of 28 bytes, then 24 for each set and 20 for each set's value; the texts are
    // appended behind. With two sets the fixed part is 28 + 48 + 40 = 116 bytes, so the first name
    // starts at 116.
    std::string table(28 + 24 * sets.size() + 20 * sets.size(), '\0');
    auto put = [&](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            table[at + std::size_t(i)] = static_cast<char>(value >> (8 * i));
    };
    // Appends ASCII text as UTF-16LE, a zero byte after each character, and returns the offset
    // where it starts. The table may move in memory as it grows, so the code works with offsets
    // and no pointers.
    auto wide = [&](const std::string& text) {
        const auto at = static_cast<std::uint32_t>(table.size());
        for (const char c : text)
            table += std::string{c, '\0'};
        return at;
    };
    put(0, 6);
    put(12, static_cast<std::uint32_t>(sets.size()));
    put(16, 28);
    for (std::size_t i = 0; i < sets.size(); ++i) {
        const auto entry = 28 + 24 * i;
        const auto value = 28 + 24 * sets.size() + 20 * i;
        const auto& [name, host] = sets[i];
        put(entry + 4, wide(name));
        put(entry + 8, static_cast<std::uint32_t>(2 * name.size()));
        // The length up to the last hyphen, in bytes, which leaves the final version number out of
        // the match. For "api-ms-win-core-file-l1-2-4" that hyphen is at index 25, so this is 50
        // of the name's 54 bytes.
        put(entry + 12, static_cast<std::uint32_t>(2 * name.rfind('-')));
        put(entry + 16, static_cast<std::uint32_t>(value));
        put(entry + 20, 1);
        // A set without a host still gets a value entry: its text has length 0, and its offset is
        // the end of the table.
        put(value + 12, wide(host));
        put(value + 16, static_cast<std::uint32_t>(2 * host.size()));
    }
    return table;
}

} // namespace

TEST(ApiSetSchema, MapsASetToItsHostWhateverItsLastVersion) {
    const auto schema = ApiSetSchema::parse(apiSetTable(
        {{"api-ms-win-core-file-l1-2-4", "kernelbase.dll"}, {"ext-ms-win-none-l1-1-0", ""}}));
    EXPECT_EQ(schema.host("api-ms-win-core-file-l1-2-0.dll"), "kernelbase.dll");
    EXPECT_EQ(schema.host("API-MS-WIN-CORE-FILE-L1-2-9"), "kernelbase.dll");
    EXPECT_EQ(schema.host("ext-ms-win-none-l1-1-0.dll"), "");
    // Just the last number may differ: l1-3-0 is not l1-2-4, and a name without a version matches
    // nothing. An unknown set gives nullopt, whereas a known set without a host gives an empty
    // text.
    EXPECT_EQ(schema.host("api-ms-win-core-file-l1-3-0.dll"), std::nullopt);
    EXPECT_EQ(schema.host("api-ms-win-core-file.dll"), std::nullopt);
    EXPECT_TRUE(ApiSetSchema::isSetName("Ext-MS-Win-foo-l1-1-0.dll"));
    EXPECT_FALSE(ApiSetSchema::isSetName("kernel32.dll"));

    const auto good = apiSetTable({{"api-ms-win-core-file-l1-2-4", "kernelbase.dll"}});
    // Another version number, a table cut at byte 40 inside its first entry (bytes 28 to 51), and
    // one that lacks the last 3 bytes of the host's name, which is the last text appended.
    for (const auto& bad : {std::string("\x05\0\0\0", 4) + good.substr(4), good.substr(0, 40),
                            good.substr(0, good.size() - 3)}) {
        EXPECT_THROW(ApiSetSchema::parse(bad), PeError);
    }
}
