/*
 * Validates, repairs and slices UTF-8 held in plain byte strings. One helper judges a single
 * sequence, and both the check and the repair walk the text with it, stepping by the length it
 * returns. The two functions at the end work backwards from the last byte and look only at bit
 * patterns, so neither of them detects ill-formed input.
 */
#include "Core/Utf8.h"

#include <algorithm>

namespace hollisk {

namespace {

// The length of the well-formed sequence at `i`, or 0 when it is ill-formed.
size_t sequenceLength(std::string_view text, size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    size_t length;
    char32_t value;
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2, value = lead & 0x1F;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3, value = lead & 0x0F;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4, value = lead & 0x07;
    else
        return 0;
    if (i + length > text.size()) return 0;
    for (size_t j = 1; j < length; ++j) {
        const auto next = static_cast<unsigned char>(text[i + j]);
        if ((next & 0xC0) != 0x80) return 0;
        value = (value << 6) | (next & 0x3F);
    }
    // Two-byte overlong forms never get here, since the leads C0 and C1 are refused above. E0 9F
    // BF decodes to 0x7FF, which fits in two bytes, so it is refused.
    const bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
    if (overlong || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) return 0;
    return length;
}

} // namespace

bool isValidUTF8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const size_t length = sequenceLength(text, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

std::string decodeReplacingInvalid(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        const size_t length = sequenceLength(bytes, i);
        if (length == 0) {
            text += "\xEF\xBF\xBD";
            // Only one byte is skipped, so a valid character right after a broken lead is kept; a
            // lone E2 82 becomes two U+FFFD.
            ++i;
        } else {
            text.append(bytes.substr(i, length));
            i += length;
        }
    }
    return text;
}

std::string_view lastCharacters(std::string_view text, size_t count) {
    size_t start = text.size();
    while (count > 0 && start > 0) {
        --start;
        // Continuation bytes belong to the character that begins before them.
        if ((static_cast<unsigned char>(text[start]) & 0xC0) != 0x80) --count;
    }
    return text.substr(start);
}

size_t completeLength(std::string_view bytes) {
    // Only the last three bytes can belong to an unfinished sequence of at most four.
    const size_t size = bytes.size();
    for (size_t back = 1; back <= std::min<size_t>(3, size); ++back) {
        const auto byte = static_cast<unsigned char>(bytes[size - back]);
        if ((byte & 0xC0) == 0x80) continue; // a continuation byte: look further back
        // For a trailing E2 82, the lead is found at `back` 2 but needs 3 bytes, so the result is
        // size - 2.
        const size_t needed = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return needed > back ? size - back : size;
    }
    return size;
}

} // namespace hollisk
