#include "Core/DisplaySize.h"

#include <array>
#include <cstdio>

namespace hollisk {

std::string displaySize(std::uintmax_t bytes) {
    if (bytes < 1000) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    constexpr std::array<const char*, 5> units = {"kB", "MB", "GB", "TB", "PB"};
    double value = static_cast<double>(bytes) / 1000;
    size_t unit = 0;
    // 999.96 kB rounds to "1000.0 kB": show it as the next unit instead.
    while (value >= 999.95 && unit + 1 < units.size())
        value /= 1000, ++unit;
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
    return text;
}

} // namespace hollisk
