#pragma once

#include <string_view>
#include <vector>

namespace hollisk {

// The pieces of `text` between separators, empty ones included: "a//b" gives "a", "", "b", and
// "" gives one empty piece. (Our own, because std::views::split does not build with every
// compiler and standard library we use.)
inline std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    for (size_t start = 0;;) {
        const size_t end = text.find(separator, start);
        pieces.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) return pieces;
        start = end + 1;
    }
}

} // namespace hollisk
