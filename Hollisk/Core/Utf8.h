#pragma once

#include <string>
#include <string_view>

namespace hollisk {

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool isValidUTF8(std::string_view text);

// The text with every ill-formed sequence replaced by U+FFFD.
std::string decodeReplacingInvalid(std::string_view bytes);

// The last `count` characters (code points) of well-formed UTF-8 text, or all of it if shorter.
std::string_view lastCharacters(std::string_view text, size_t count);

// How many leading bytes hold no character cut short at the end: what follows is the start of a
// multi-byte sequence that more bytes may complete. Text read in pieces is decoded up to here.
size_t completeLength(std::string_view bytes);

} // namespace hollisk
