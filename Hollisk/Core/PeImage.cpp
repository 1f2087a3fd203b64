/*
 * Parses the headers and the export, import and delay-load tables of a PE file into a PeImage, or
 * copies out one named section. Bytes supplies checked byte ranges, from a string or from cached
 * blocks of an open file; Reader interprets them and throws PeError on what it refuses. Its
 * headers() has to run first, because it fills in the section table, word width and image base
 * that later steps need. Table addresses then pass through offsetOf(), which checks them against
 * the sections, and Bytes::at(), which checks them against the file size.
 */
#include "Core/PeImage.h"

#include "Base/FileDescriptor.h"
#include "Core/Files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace hollisk {

namespace {

using Limits = PeImage::Limits;

// The bytes of an image, read on demand in blocks at known offsets and kept while the image is
// read. Counts what it reads and refuses past Limits::bytesRead.
class Bytes {
  public:
    // Keeps a pointer, not a copy, so the string has to outlive this object. Blocks and the read
    // limit play no part in this mode.
    explicit Bytes(const std::string& memory) : memory_(&memory), size_(memory.size()) {}
    // The descriptor is borrowed and the path is kept by address for error messages, so both have
    // to outlive this object.
    Bytes(int fd, std::uint64_t size, const std::filesystem::path& file)
        : fd_(fd), size_(size), file_(&file) {}

    std::uint64_t size() const { return size_; }

    // `count` bytes at `offset`, all inside the file.
    std::string_view at(std::uint64_t offset, std::uint64_t count) {
        // Written as a subtraction because offset + count could wrap around and pass; the first
        // test keeps the subtraction from going below zero.
        if (offset > size_ || count > size_ - offset) throw PeError("a table lies past the end");
        if (memory_) return std::string_view(*memory_).substr(offset, count);
        // The view returned may point into scratch_, which the next call clears, so callers copy
        // or decode it before they ask for more bytes.
        scratch_.clear();
        while (count > 0) {
            const std::uint64_t index = offset / blockSize;
            const std::string& data = block(index);
            const std::uint64_t within = offset - index * blockSize;
            // block() gives fewer bytes when the file was cut short. Without this test, take could
            // be 0 and the loop would never end.
            if (within >= data.size()) throw PeError("the file changed while it was read");
            const std::uint64_t take = std::min<std::uint64_t>(count, data.size() - within);
            // A range inside one block is handed out without copying. One that crosses is joined:
            // 10 bytes at offset 65530 take 6 from block 0 and 4 from block 1.
            if (scratch_.empty() && take == count)
                return std::string_view(data).substr(within, take);
            scratch_.append(data, within, take);
            offset += take;
            count -= take;
        }
        return scratch_;
    }

  private:
    static constexpr std::uint64_t blockSize = 64 * 1024;

    const std::string& block(std::uint64_t index) {
        auto found = blocks_.find(index);
        if (found != blocks_.end()) return found->second;
        const std::uint64_t start = index * blockSize;
        const std::uint64_t length = std::min(blockSize, size_ - start);
        // Counted before the read. Blocks are never dropped, so the limit also bounds the memory
        // they hold: 64 MiB is 1024 full blocks.
        if ((read_ += length) > Limits::bytesRead) throw PeError("its tables are too large");
        std::string data(length, '\0');
        std::uint64_t done = 0;
        while (done < length) {
            const ssize_t count =
                ::pread(fd_, data.data() + done, length - done, static_cast<off_t>(start + done));
            if (count < 0 && errno == EINTR) continue;
            if (count < 0) throw fileError("Could not read the file", *file_, errno);
            if (count == 0) break; // cut short meanwhile
            done += static_cast<std::uint64_t>(count);
        }
        data.resize(done);
        // An unordered_map keeps references to its elements valid when it grows, so views into
        // earlier blocks survive this insertion.
        return blocks_.emplace(index, std::move(data)).first->second;
    }

    const std::string* memory_ = nullptr;
    int fd_ = -1;
    std::uint64_t size_ = 0;
    const std::filesystem::path* file_ = nullptr;
    std::uint64_t read_ = 0;
    std::unordered_map<std::uint64_t, std::string> blocks_;
    std::string scratch_;
};

// Decodes least significant byte first by starting from the last one: the bytes 64 86 give 0x86,
// then 0x8664. The result has room for 8 bytes.
std::uint64_t little(std::string_view bytes) {
    std::uint64_t value = 0;
    for (std::size_t i = bytes.size(); i-- > 0;)
        value = value << 8 | static_cast<unsigned char>(bytes[i]);
    return value;
}

struct Section {
    std::string name;
    std::uint32_t address = 0, virtualSize = 0, rawSize = 0, rawOffset = 0;
};

// An address of 0 means that the table is absent, and its reader returns at once.
struct DataDirectory {
    std::uint32_t address = 0, size = 0;
};

// One Reader serves one call of read() or section(), because headers() appends to sections_
// without clearing it.
class Reader {
  public:
    explicit Reader(Bytes& bytes) : bytes_(bytes) {}

    PeImage read() {
        PeImage image = headers();
        readExports(directory(0), image);
        readImports(directory(1), image);
        readDelayedImports(directory(13), image);
        return image;
    }

    // The content of the first section of that name, refused past `limit` bytes.
    std::optional<std::string> section(std::string_view wanted, std::uint64_t limit) {
        headers();
        for (const auto& each : sections_) {
            if (each.name != wanted) continue;
            // The raw size is usually padded to the file alignment, and the virtual size can reach
            // past the stored bytes; the smaller one is the real content. With a virtual size of
            // 0x1234 and a raw size of 0x1400, 0x1234 bytes are returned.
            const std::uint64_t size = std::min(each.virtualSize, each.rawSize);
            if (size > limit) throw PeError("a section is too large");
            return std::string(bytes_.at(each.rawOffset, size));
        }
        return std::nullopt;
    }

  private:
    PeImage headers() {
        if (bytes_.size() < 64 || bytes_.at(0, 2) != "MZ") throw PeError("it is not a program");
        const std::uint64_t pe = u32(0x3c);
        if (bytes_.at(pe, 4) != std::string_view("PE\0\0", 4))
            throw PeError("it is not a Windows program");
        PeImage image;
        const auto machine = u16(pe + 4);
        image.machine = machine == 0x8664  ? PeImage::Machine::x86_64
                        : machine == 0x14c ? PeImage::Machine::i386
                                           : PeImage::Machine::other;
        const std::uint64_t sectionCount = u16(pe + 6);
        const std::uint64_t optional = pe + 24;
        const std::uint64_t optionalSize = u16(pe + 20);
        const auto magic = u16(optional);
        if (magic != 0x10b && magic != 0x20b) throw PeError("its optional header is unknown");
        wide_ = magic == 0x20b;
        imageBase_ = wide_ ? u64(optional + 24) : u32(optional + 28);
        headerSize_ = u32(optional + 60);
        const std::uint64_t directoryCount = u32(optional + (wide_ ? 108 : 92));
        const std::uint64_t directories = optional + (wide_ ? 112 : 96);
        // Sixteen directories of 8 bytes after the 112 fixed bytes of PE32+ need an optional
        // header of 240 bytes, or 224 after the 96 of PE32. A larger declared count is cut to 16
        // for this test; the highest index asked for is 13.
        if ((directories - optional) + std::min<std::uint64_t>(directoryCount, 16) * 8 >
            optionalSize)
            throw PeError("its data directories lie outside its header");
        if (sectionCount > Limits::sections) throw PeError("it has too many sections");
        const std::uint64_t sectionTable = optional + optionalSize;
        for (std::uint64_t i = 0; i < sectionCount; ++i) {
            const std::uint64_t at = sectionTable + i * 40;
            const auto label = bytes_.at(at, 8);
            // The braces evaluate from left to right, so the label is copied before the u32 calls
            // can clear scratch_. The header stores the virtual size (+8) before the address
            // (+12), while Section takes the address first. A name of exactly 8 characters has no
            // NUL and is kept whole.
            sections_.push_back({std::string(label.substr(0, label.find('\0'))), u32(at + 12),
                                 u32(at + 8), u32(at + 16), u32(at + 20)});
        }
        directoryCount_ = directoryCount;
        directories_ = directories;
        return image;
    }

    DataDirectory directory(std::uint32_t index) {
        if (index >= directoryCount_) return {};
        return {u32(directories_ + index * 8), u32(directories_ + index * 8 + 4)};
    }

    std::uint64_t u16(std::uint64_t offset) { return little(bytes_.at(offset, 2)); }
    std::uint32_t u32(std::uint64_t offset) {
        return static_cast<std::uint32_t>(little(bytes_.at(offset, 4)));
    }
    std::uint64_t u64(std::uint64_t offset) { return little(bytes_.at(offset, 8)); }

    // The file offset of `count` bytes at a relative virtual address, all in one section's data
    // (or in the headers).
    std::uint64_t offsetOf(std::uint64_t rva, std::uint64_t count) {
        // The headers are mapped at the start of the image unchanged, so there the address is
        // already the file offset.
        if (rva < headerSize_ && count <= headerSize_ - rva) return rva;
        for (const auto& section : sections_) {
            // The larger size decides which section owns the address; whether the file holds bytes
            // for it is tested next.
            const std::uint64_t span = std::max(section.virtualSize, section.rawSize);
            if (rva < section.address || rva - section.address >= span) continue;
            const std::uint64_t within = rva - section.address;
            // Memory past the raw size is zero-filled by the loader and has no bytes in the file.
            // For a section at 0x1000 with raw size 0x200 and raw offset 0x400, 4 bytes at 0x1010
            // lie at 0x410, but 4 bytes at 0x11fe are refused since only 2 remain.
            if (within > section.rawSize || count > section.rawSize - within)
                throw PeError("a table lies outside the file's data");
            return section.rawOffset + within;
        }
        throw PeError("a table lies outside every section");
    }
    std::uint32_t rva32(std::uint64_t rva) { return u32(offsetOf(rva, 4)); }
    std::uint64_t rvaWord(std::uint64_t rva) {
        return wide_ ? u64(offsetOf(rva, 8)) : u32(offsetOf(rva, 4));
    }
    // A NUL-terminated name at an address, at most Limits::nameLength bytes, in one section.
    std::string name(std::uint64_t rva) {
        std::string result;
        // Tries 64, 256, 1024, 4096 and finally 4097 bytes, so a short name costs one small read
        // and the longest allowed name still has room for its NUL.
        for (std::uint64_t chunk = 64;; chunk *= 4) {
            const std::uint64_t count = std::min<std::uint64_t>(chunk, Limits::nameLength + 1);
            std::string_view text;
            try {
                text = bytes_.at(offsetOf(rva, count), count);
            } catch (const PeError&) {
                // Near a section's end: byte by byte up to it.
                for (std::uint64_t i = 0; i <= Limits::nameLength; ++i) {
                    // A short name may end just before its section does, where a whole chunk no
                    // longer fits. Each byte is located separately, and running off the data
                    // before a NUL still throws.
                    const char c = bytes_.at(offsetOf(rva + i, 1), 1)[0];
                    if (c == '\0') return result;
                    result += c;
                }
                throw PeError("a name is too long");
            }
            if (const auto end = text.find('\0'); end != std::string_view::npos)
                return std::string(text.substr(0, end));
            if (count > Limits::nameLength) throw PeError("a name is too long");
        }
    }

    void readExports(DataDirectory table, PeImage& image) {
        if (table.address == 0) return;
        // Asking for all 40 bytes of the export directory at once lets the fields below be read at
        // plain file offsets.
        const std::uint64_t at = offsetOf(table.address, 40);
        const std::uint32_t base = u32(at + 16);
        const std::uint32_t functionCount = u32(at + 20);
        const std::uint32_t nameCount = u32(at + 24);
        if (functionCount > Limits::exports || nameCount > Limits::exports)
            throw PeError("it has too many exports");
        const std::uint64_t addresses = u32(at + 28);
        const std::uint64_t nameAddresses = u32(at + 32);
        const std::uint64_t nameOrdinals = u32(at + 36);
        std::vector<std::optional<PeExport>> entries(functionCount);
        for (std::uint32_t i = 0; i < functionCount; ++i) {
            const std::uint64_t rva = rva32(addresses + i * 4ull);
            if (rva == 0) continue; // a gap in the ordinals
            PeExport entry;
            // An address inside the export directory itself is no code or data but the text of a
            // forwarder.
            if (rva >= table.address && rva - table.address < table.size)
                entry.forwarder = name(rva);
            entries[i] = entry;
            // Added in 64 bits so that a large base cannot wrap. With base 0xffff, entry 0 gets
            // ordinal 0xffff and entry 1 none, though a name can still reach entry 1.
            if (std::uint64_t ordinal = std::uint64_t(base) + i; ordinal <= 0xffff)
                image.exportsByOrdinal[static_cast<std::uint16_t>(ordinal)] = entry;
        }
        for (std::uint32_t i = 0; i < nameCount; ++i) {
            // The name's ordinal table holds indexes into the function table, without the base
            // added. Names that point past it or at a gap are skipped, and the first of two equal
            // names wins.
            const auto index = little(bytes_.at(offsetOf(nameOrdinals + i * 2ull, 2), 2));
            if (index >= functionCount || !entries[index]) continue;
            image.exportsByName.emplace(name(rva32(nameAddresses + i * 4ull)), *entries[index]);
        }
    }

    // One library's lookup table: names or ordinals until a zero entry. `virtualAddresses`
    // when the table (an old delay-load one) holds addresses instead of relative ones.
    std::vector<PeImport> functions(std::uint64_t table, bool virtualAddresses) {
        std::vector<PeImport> result;
        const std::uint64_t width = wide_ ? 8 : 4;
        const std::uint64_t ordinalFlag = wide_ ? 1ull << 63 : 1ull << 31;
        for (std::uint64_t i = 0;; ++i) {
            // The closing zero entry counts as well, so it has to come within the first 65536
            // entries.
            if (i >= Limits::importsPerLibrary) throw PeError("it imports too many functions");
            const std::uint64_t entry = rvaWord(table + i * width);
            if (entry == 0) return result;
            // The top bit marks an import by ordinal, held in the low 16 bits: in PE32, 0x8000000c
            // is ordinal 12.
            if (entry & ordinalFlag) {
                result.push_back({"", static_cast<std::uint16_t>(entry & 0xffff)});
                continue;
            }
            std::uint64_t hint = entry & 0x7fffffff;
            if (virtualAddresses) hint = relative(entry);
            // A 2-byte hint precedes the name. With image base 0x400000, an entry holding the full
            // address 0x403010 becomes 0x3010, and its name starts at 0x3012.
            auto function = name(hint + 2);
            if (function.empty()) throw PeError("an import has no name");
            result.push_back({std::move(function), std::nullopt});
        }
    }

    std::uint64_t relative(std::uint64_t address) {
        if (address < imageBase_) throw PeError("an address lies outside the image");
        return address - imageBase_;
    }

    void addLibrary(PeImage& image, PeImportedLibrary library) {
        if (library.name.empty()) throw PeError("an imported DLL has no name");
        if (image.imports.size() >= Limits::libraries) throw PeError("it imports too many DLLs");
        image.imports.push_back(std::move(library));
    }

    void readImports(DataDirectory table, PeImage& image) {
        if (table.address == 0) return;
        // The directory's size is not used: the table ends at an empty descriptor, and the library
        // limit or the end of the section's data stops one that has none.
        for (std::uint64_t at = table.address;; at += 20) {
            const std::uint32_t lookup = rva32(at);
            const std::uint32_t dll = rva32(at + 12);
            const std::uint32_t bound = rva32(at + 16);
            if (dll == 0 && bound == 0) return;
            // Some linkers leave the lookup table out; in the file, the address table then holds
            // the same entries.
            addLibrary(image, {name(dll), false, functions(lookup ? lookup : bound, false)});
        }
    }

    void readDelayedImports(DataDirectory table, PeImage& image) {
        if (table.address == 0) return;
        for (std::uint64_t at = table.address;; at += 32) {
            const bool relativeAddresses = rva32(at) & 1;
            std::uint64_t dll = rva32(at + 4);
            std::uint64_t lookup = rva32(at + 16);
            // Tested before the conversion below, because relative() would throw on the zero
            // address of the closing descriptor.
            if (dll == 0) return;
            if (!relativeAddresses) {
                dll = relative(dll);
                lookup = relative(lookup);
            }
            addLibrary(image, {name(dll), true, functions(lookup, !relativeAddresses)});
        }
    }

    Bytes& bytes_;
    bool wide_ = false;
    std::uint64_t imageBase_ = 0;
    std::uint64_t headerSize_ = 0;
    std::uint64_t directoryCount_ = 0;
    // A file offset, not a relative virtual address; directory() reads from it directly.
    std::uint64_t directories_ = 0;
    std::vector<Section> sections_;
};

} // namespace

PeImage PeImage::read(const std::filesystem::path& file) {
    const FileDescriptor fd = openRegularFile(file);
    struct stat status {};
    // The size comes from the opened descriptor, so it belongs to the file being read even if the
    // path is replaced.
    if (::fstat(fd.get(), &status) != 0) throw fileError("Could not read the file", file, errno);
    Bytes bytes(fd.get(), static_cast<std::uint64_t>(status.st_size), file);
    return Reader(bytes).read();
}

PeImage PeImage::parse(const std::string& content) {
    Bytes bytes(content);
    return Reader(bytes).read();
}

// Parses only the headers, so a file with damaged import or export tables can still give up its
// section.
std::optional<std::string> PeImage::readSection(const std::filesystem::path& file,
                                                std::string_view name, std::uint64_t limit) {
    const FileDescriptor fd = openRegularFile(file);
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0) throw fileError("Could not read the file", file, errno);
    Bytes bytes(fd.get(), static_cast<std::uint64_t>(status.st_size), file);
    return Reader(bytes).section(name, limit);
}

} // namespace hollisk
