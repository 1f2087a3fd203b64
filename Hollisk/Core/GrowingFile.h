#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <unistd.h>

namespace hollisk {

// Reads what a log that grows holds past `offset`, up to `size` (what fstat said) and at most
// `limit` bytes in this look, in pieces of 64 KiB handed to `take`; moves `offset` on. Returns
// whether any `take` said it saw a whole line. A read that fails ends the look: the next one
// goes on from where this one stopped.
template <typename Take>
bool readGrowth(int fd, std::uintmax_t& offset, std::uintmax_t size, std::uintmax_t limit,
                Take&& take) {
    bool lines = false;
    std::string buffer;
    while (offset < size && limit > 0) {
        buffer.resize(static_cast<size_t>(std::min<std::uintmax_t>({size - offset, limit, 65536})));
        const ssize_t count = ::pread(fd, buffer.data(), buffer.size(), static_cast<off_t>(offset));
        if (count <= 0) break;
        offset += static_cast<std::uintmax_t>(count);
        limit -= static_cast<std::uintmax_t>(count);
        lines = take(std::string_view(buffer.data(), static_cast<size_t>(count))) || lines;
    }
    return lines;
}

} // namespace hollisk
