// The UTF-8 helpers: validation, decoding with replacement, the last characters of a text, and
// where text read in pieces may be cut.
#include "Core/Utf8.h"

#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto bytes = fuzz::text(data, size);
    const bool valid = hollisk::isValidUTF8(bytes);
    const auto decoded = hollisk::decodeReplacingInvalid(bytes);
    fuzz::require(hollisk::isValidUTF8(decoded), "decoding gives well-formed UTF-8");
    fuzz::require(!valid || decoded == bytes, "well-formed text decodes to itself");
    for (const std::size_t count : {std::size_t(0), std::size_t(1), std::size_t(7), size}) {
        const auto last = hollisk::lastCharacters(decoded, count);
        fuzz::require(std::string_view(decoded).ends_with(last),
                      "the last characters end the text");
        fuzz::require(hollisk::isValidUTF8(last), "the last characters are whole characters");
    }
    // Read in two pieces cut anywhere, well-formed text decodes whole: the complete part of the
    // first piece is well-formed, and what is held back is at most an unfinished character.
    const auto complete = hollisk::completeLength(bytes);
    fuzz::require(complete <= size && size - complete <= 3, "at most three bytes are held back");
    if (valid) {
        for (const std::size_t cut : {size / 2, size / 3, size > 0 ? size - 1 : 0}) {
            const std::string_view first = std::string_view(bytes).substr(0, cut);
            const auto kept = hollisk::completeLength(first);
            fuzz::require(hollisk::isValidUTF8(first.substr(0, kept)),
                          "the complete part is whole characters");
            std::string rest(first.substr(kept));
            rest.append(bytes.substr(cut));
            fuzz::require(hollisk::isValidUTF8(rest),
                          "the held-back bytes and the rest are whole characters");
        }
    }
    return 0;
}
