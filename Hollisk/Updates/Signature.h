#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace hollisk {

// Strict base64 (RFC 4648, padded, no whitespace); none for anything else.
std::optional<std::string> decodeBase64(std::string_view text);

// Fails unless `signature` (base64) is the Ed25519 signature of the whole file under
// `publicKey` (base64 of the 32-byte raw key), as Sparkle's sign_update writes it.
void verifySignature(const std::filesystem::path& file, std::string_view signature,
                     std::string_view publicKey);

} // namespace hollisk
