#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

// A small Windows image made in memory with exactly the tables a test names: one section that
// holds the export table, the import table and the delay-load table.
struct CraftedPe {
    struct Export {
        std::string name;      // "" for one exported by ordinal only
        std::string forwarder; // "" for one of the image itself
    };
    struct Import {
        std::string dll;
        std::vector<std::string> functions; // "#7" imports ordinal 7
        bool delayed = false;
    };
    bool wide = true; // PE32+
    std::uint16_t machine = 0x8664;
    std::uint32_t ordinalBase = 1;
    std::vector<Export> exports = {};
    std::vector<Import> imports = {};

    // Where the export table lies in the file, for tests that spoil it.
    static constexpr std::size_t exportTableOffset = 0x400 + 16;

    std::string bytes() const {
        constexpr std::uint32_t base = 0x1000; // the section's address
        std::string section(16, '\xc3');       // "code" the exports point at
        auto rva = [&] { return static_cast<std::uint32_t>(base + section.size()); };
        auto put = [](std::string& to, std::size_t at, std::uint64_t value, int size) {
            for (int i = 0; i < size; ++i)
                to[at + std::size_t(i)] = static_cast<char>(value >> (8 * i));
        };
        auto text = [&](const std::string& value) {
            const auto at = rva();
            section += value + '\0';
            if (section.size() % 2) section += '\0';
            return at;
        };
        std::uint32_t exportAt = 0, exportSize = 0, importAt = 0, delayAt = 0;
        if (!exports.empty()) {
            const auto start = section.size();
            exportAt = rva();
            section.resize(section.size() + 40);
            std::size_t named = 0;
            for (const auto& each : exports)
                named += each.name.empty() ? 0u : 1u;
            const auto functions = section.size();
            section.resize(section.size() + 4 * exports.size());
            const auto names = section.size();
            section.resize(section.size() + 4 * named);
            const auto ordinals = section.size();
            section.resize(section.size() + 2 * named + (named % 2) * 2);
            put(section, start + 16, ordinalBase, 4);
            put(section, start + 20, exports.size(), 4);
            put(section, start + 24, named, 4);
            put(section, start + 28, base + functions, 4);
            put(section, start + 32, base + names, 4);
            put(section, start + 36, base + ordinals, 4);
            put(section, start + 12, text("crafted.dll"), 4);
            std::size_t name = 0;
            for (std::size_t i = 0; i < exports.size(); ++i) {
                const auto target =
                    exports[i].forwarder.empty() ? base : text(exports[i].forwarder);
                put(section, functions + 4 * i, target, 4);
                if (exports[i].name.empty()) continue;
                put(section, names + 4 * name, text(exports[i].name), 4);
                put(section, ordinals + 2 * name, i, 2);
                ++name;
            }
            exportSize = static_cast<std::uint32_t>(section.size() - start);
        }
        const std::size_t width = wide ? 8 : 4;
        const std::uint64_t ordinalFlag = wide ? 1ull << 63 : 1ull << 31;
        for (const bool delayed : {false, true}) {
            std::vector<const Import*> libraries;
            for (const auto& each : imports)
                if (each.delayed == delayed) libraries.push_back(&each);
            if (libraries.empty()) continue;
            const std::size_t entry = delayed ? 32 : 20;
            const auto table = section.size();
            (delayed ? delayAt : importAt) = rva();
            section.resize(section.size() + entry * (libraries.size() + 1));
            for (std::size_t l = 0; l < libraries.size(); ++l) {
                const auto lookup = section.size();
                section.resize(section.size() + width * (libraries[l]->functions.size() + 1));
                for (std::size_t f = 0; f < libraries[l]->functions.size(); ++f) {
                    const auto& function = libraries[l]->functions[f];
                    const std::uint64_t thunk = function[0] == '#'
                                                    ? ordinalFlag | std::stoul(function.substr(1))
                                                    : text(std::string("\0\0", 2) + function);
                    put(section, lookup + width * f, thunk, int(width));
                }
                const auto at = table + entry * l;
                const auto dll = text(libraries[l]->dll);
                if (delayed) {
                    put(section, at, 1, 4); // addresses are relative
                    put(section, at + 4, dll, 4);
                    put(section, at + 16, base + lookup, 4);
                } else {
                    put(section, at, base + lookup, 4);
                    put(section, at + 12, dll, 4);
                    put(section, at + 16, base + lookup, 4);
                }
            }
        }
        section.resize((section.size() + 0x1ff) / 0x200 * 0x200);

        std::string image(0x400, '\0');
        image[0] = 'M';
        image[1] = 'Z';
        put(image, 0x3c, 0x40, 4);
        image.replace(0x40, 4, std::string("PE\0\0", 4));
        const std::size_t optionalSize = wide ? 240 : 224;
        put(image, 0x44, machine, 2);
        put(image, 0x46, 1, 2);
        put(image, 0x54, optionalSize, 2);
        const std::size_t optional = 0x58;
        put(image, optional, wide ? 0x20b : 0x10b, 2);
        if (wide)
            put(image, optional + 24, 0x140000000ull, 8);
        else
            put(image, optional + 28, 0x400000, 4);
        put(image, optional + 60, 0x400, 4);
        put(image, optional + (wide ? 108 : 92), 16, 4);
        const std::size_t directories = optional + (wide ? 112 : 96);
        put(image, directories, exportAt, 4);
        put(image, directories + 4, exportSize, 4);
        put(image, directories + 8, importAt, 4);
        put(image, directories + 13 * 8, delayAt, 4);
        const std::size_t header = optional + optionalSize;
        image.replace(header, 8, std::string(".data\0\0\0", 8));
        put(image, header + 8, section.size(), 4);
        put(image, header + 12, base, 4);
        put(image, header + 16, section.size(), 4);
        put(image, header + 20, 0x400, 4);
        return image + section;
    }
};

} // namespace testing_support
