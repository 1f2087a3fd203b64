#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace hollisk {

// What the import check needs of a Windows program or DLL (PE/COFF, PE32 or PE32+): its
// machine, the functions it imports (plain and delay-loaded) and those it exports. Only the
// headers and the import and export tables are read, with bounded reads at known offsets, never
// the whole file: a 150 MB game costs a few kilobytes. Everything the file says is bounded
// before it is used (see limits below); a file that breaks a bound or points outside itself is
// refused with PeError.
struct PeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct PeImport {
    std::string function;                 // empty when imported by ordinal
    std::optional<std::uint16_t> ordinal; // set when imported by ordinal
};

struct PeImportedLibrary {
    std::string name; // as written in the file, e.g. "KERNEL32.dll"
    bool delayed = false;
    std::vector<PeImport> functions;
};

// An export: code or data of the file itself, or a forwarder to another DLL ("NTDLL.RtlFoo",
// "kernelbase.#12").
struct PeExport {
    std::optional<std::string> forwarder;
};

struct PeImage {
    enum class Machine { x86_64, i386, other };
    Machine machine = Machine::other;
    std::vector<PeImportedLibrary> imports;
    std::map<std::string, PeExport> exportsByName;
    std::map<std::uint16_t, PeExport> exportsByOrdinal;

    // Reads a file; throws PeError for what is not a valid PE image, or the platform's
    // filesystem_error when it cannot be read.
    static PeImage read(const std::filesystem::path& file);
    // The same from bytes in memory (the fuzz target and crafted test images).
    static PeImage parse(const std::string& bytes);
    // The content of a file's section of that name (".apiset"), or none; refused past `limit`.
    static std::optional<std::string> readSection(const std::filesystem::path& file,
                                                  std::string_view name, std::uint64_t limit);

    // The bounds: the most of each thing a real image has, with room to spare.
    struct Limits {
        static constexpr std::uint32_t sections = 96; // the loader's own limit
        static constexpr std::uint32_t libraries = 4096;
        static constexpr std::uint32_t importsPerLibrary = 65536;
        static constexpr std::uint32_t exports = 65536; // ordinals are 16 bits
        static constexpr std::uint32_t nameLength = 4096;
        static constexpr std::uint64_t bytesRead = 64ull << 20;
    };
};

} // namespace hollisk
