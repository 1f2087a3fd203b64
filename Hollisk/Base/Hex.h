#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace hollisk {

enum class HexCase { lower, upper };

// Two hexadecimal digits a byte, in order, without separators.
inline std::string hexDigits(std::span<const std::uint8_t> bytes, HexCase letters) {
    const char* digits = letters == HexCase::lower ? "0123456789abcdef" : "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const std::uint8_t byte : bytes) {
        text.push_back(digits[byte >> 4]);
        text.push_back(digits[byte & 0x0f]);
    }
    return text;
}

} // namespace hollisk
