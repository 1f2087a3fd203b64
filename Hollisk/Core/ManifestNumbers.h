#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace hollisk::manifest {

// Whole-text parsing of a manifest's value: an optional sign, no spaces, nothing left over.
template <typename Number> std::optional<Number> parseWhole(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty() || text.starts_with('+')) return std::nullopt;
    Number number{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return number;
}

// A decimal integer; anything else, or nothing, counts as 0.
inline std::int64_t integer(const std::optional<std::string>& text) {
    return text ? parseWhole<std::int64_t>(*text).value_or(0) : 0;
}

// A finite decimal number; "nan", "inf", hexadecimal and out-of-range values count as 0.
inline double decimal(const std::optional<std::string>& text) {
    if (!text) return 0;
    const auto number = parseWhole<double>(*text);
    return number && std::isfinite(*number) ? *number : 0;
}

} // namespace hollisk::manifest
