/*
 * Turns the bytes of the API set section into a map from set names to host DLLs, and looks DLL
 * names up in it. The table is read through Table, which checks bounds before it touches a byte
 * and throws PeError, so parse can follow offsets that the table itself supplies. Keys are stored
 * in lower case without the last version number, and host brings a name to that same form before
 * its lookup.
 */
#include "Core/ApiSetSchema.h"

#include "Core/PeImage.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace hollisk {

namespace {

// Far more than the few hundred sets a schema holds.
constexpr std::uint32_t maxSets = 65536;
constexpr std::uint64_t maxSection = 4 << 20;

std::string lower(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

class Table {
  public:
    explicit Table(std::string_view bytes) : bytes_(bytes) {}

    // The offset is checked first, so the subtraction cannot wrap round even for a huge offset.
    // Bytes are joined from the highest down, which reads little-endian on any machine: 06 00 00
    // 00 gives 6.
    std::uint32_t u32(std::uint64_t offset) const {
        if (offset > bytes_.size() || bytes_.size() - offset < 4)
            throw PeError("the API set table is cut short");
        std::uint32_t value = 0;
        for (int i = 3; i >= 0; --i)
            value = value << 8 | static_cast<unsigned char>(bytes_[offset + std::uint64_t(i)]);
        return value;
    }
    // A UTF-16 name of plain ASCII (set and DLL names are).
    std::string name(std::uint64_t offset, std::uint64_t length) const {
        if (length % 2 != 0 || offset > bytes_.size() || bytes_.size() - offset < length)
            throw PeError("a name of the API set table lies outside it");
        std::string result;
        for (std::uint64_t i = 0; i < length; i += 2) {
            const auto low = static_cast<unsigned char>(bytes_[offset + i]);
            if (bytes_[offset + i + 1] != '\0' || low >= 0x80 || low == 0)
                throw PeError("a name of the API set table is not plain text");
            result += static_cast<char>(std::tolower(low));
        }
        return result;
    }

  private:
    std::string_view bytes_;
};

} // namespace

ApiSetSchema ApiSetSchema::parse(std::string_view bytes) {
    const Table table(bytes);
    if (table.u32(0) != 6) throw PeError("the API set table is of an unknown version");
    const std::uint32_t count = table.u32(12);
    if (count > maxSets) throw PeError("the API set table is too large");
    const std::uint64_t entries = table.u32(16);
    ApiSetSchema schema;
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t entry = entries + i * 24;
        const std::uint32_t hashed = table.u32(entry + 12);
        // Both lengths are in bytes of UTF-16: "api-ms-win-core-file-l1-2-4" takes 54, its key
        // without "-4" takes 50.
        if (hashed > table.u32(entry + 8)) throw PeError("a set's name is shorter than its key");
        auto key = table.name(table.u32(entry + 4), hashed);
        // The default host is the first value; an entry without one maps to nothing.
        std::string host;
        if (table.u32(entry + 20) > 0) {
            const std::uint64_t value = table.u32(entry + 16);
            host = table.name(table.u32(value + 12), table.u32(value + 16));
        }
        // Of two entries with the same key the first stays, as emplace does not replace.
        schema.hosts_.emplace(std::move(key), std::move(host));
    }
    return schema;
}

ApiSetSchema ApiSetSchema::read(const std::filesystem::path& dll) {
    const auto section = PeImage::readSection(dll, ".apiset", maxSection);
    // A file without the section gives an empty schema, for which host answers none to every name.
    return section ? parse(*section) : ApiSetSchema();
}

bool ApiSetSchema::isSetName(std::string_view dll) {
    const auto start = lower(dll.substr(0, 4));
    return start == "api-" || start == "ext-";
}

std::optional<std::string> ApiSetSchema::host(std::string_view dll) const {
    auto name = lower(dll);
    // "API-MS-Win-Core-File-L1-2-4.dll" loses its ".dll" here and its "-4" below, so any last
    // version number finds the same set.
    if (name.size() > 4 && name.ends_with(".dll")) name.resize(name.size() - 4);
    const auto last = name.rfind('-');
    if (last == std::string::npos) return std::nullopt;
    name.resize(last);
    const auto found = hosts_.find(name);
    if (found == hosts_.end()) return std::nullopt;
    return found->second;
}

} // namespace hollisk
