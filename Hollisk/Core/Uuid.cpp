#include "Core/Uuid.h"

#include "Base/Hex.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <sys/random.h> // getentropy; macOS declares it only here
#include <system_error>

namespace hollisk {

std::string makeUUID() {
    // 122 random bits straight from the operating system: a generator seeded with fewer bits
    // repeats names within a few thousand commands.
    std::array<uint8_t, 16> bytes;
    if (::getentropy(bytes.data(), bytes.size()) != 0)
        throw std::system_error(errno, std::generic_category(), "Could not read random bytes");
    bytes[6] = (bytes[6] & 0x0f) | 0x40; // version 4
    bytes[8] = (bytes[8] & 0x3f) | 0x80; // RFC 4122 variant

    // Groups of 4, 2, 2, 2 and 6 bytes: 8-4-4-4-12 digits.
    const std::span<const uint8_t> rest(bytes);
    std::string text;
    size_t start = 0;
    for (const size_t length : {size_t{4}, size_t{2}, size_t{2}, size_t{2}, size_t{6}}) {
        if (start > 0) text.push_back('-');
        text += hexDigits(rest.subspan(start, length), HexCase::upper);
        start += length;
    }
    return text;
}

} // namespace hollisk
