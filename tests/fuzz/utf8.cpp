// The UTF-8 helpers: validation, decoding with replacement, the last characters of a text.
#include "FuzzCheck.h"

#include "Utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto bytes = fuzz::text(data, size);
    const bool valid = hollisk::isValidUTF8(bytes);
    const auto decoded = hollisk::decodeReplacingInvalid(bytes);
    fuzz::require(hollisk::isValidUTF8(decoded), "decoding gives well-formed UTF-8");
    fuzz::require(!valid || decoded == bytes, "well-formed text decodes to itself");
    for (const std::size_t count : {std::size_t(0), std::size_t(1), std::size_t(7), size}) {
        const auto last = hollisk::lastCharacters(decoded, count);
        fuzz::require(std::string_view(decoded).ends_with(last), "the last characters end the text");
        fuzz::require(hollisk::isValidUTF8(last), "the last characters are whole characters");
    }
    return 0;
}
