// The signatures' base64: strict, so one byte string has exactly one accepted text.
#include "FuzzCheck.h"
#include "Updates/Signature.h"

#include <string>

namespace {

// Encodes independently of the decoder, so the target below can compare an accepted text with the
// encoding of its bytes. Three bytes fill a 24-bit group, read as four 6-bit indexes. The single
// byte 0x4D gives indexes 19 and 16, then padding: "TQ==".
std::string encode(std::string_view bytes) {
    static constexpr char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        unsigned group = unsigned(static_cast<unsigned char>(bytes[i])) << 16;
        // Without the unsigned cast, a negative char would sign-extend over the first byte's bits.
        if (i + 1 < bytes.size()) group |= unsigned(static_cast<unsigned char>(bytes[i + 1])) << 8;
        if (i + 2 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 2]);
        text += alphabet[group >> 18 & 63];
        text += alphabet[group >> 12 & 63];
        text += i + 1 < bytes.size() ? alphabet[group >> 6 & 63] : '=';
        text += i + 2 < bytes.size() ? alphabet[group & 63] : '=';
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto text = fuzz::text(data, size);
    // A decoder that ignored leftover bits would also take "TR==" for 0x4D and fail here.
    if (const auto bytes = hollisk::decodeBase64(text))
        fuzz::require(encode(*bytes) == text, "an accepted text is the one encoding of its bytes");
    return 0;
}
