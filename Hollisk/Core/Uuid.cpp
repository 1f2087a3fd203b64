#include "Core/Uuid.h"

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

    static constexpr char hex[] = "0123456789ABCDEF";
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
        text.push_back(hex[bytes[i] >> 4]);
        text.push_back(hex[bytes[i] & 0x0f]);
    }
    return text;
}

} // namespace hollisk
