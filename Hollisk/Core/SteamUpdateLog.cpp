#include "Core/SteamUpdateLog.h"

#include "Base/FileDescriptor.h"
#include "Core/GrowingFile.h"

#include <algorithm>
#include <cctype>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hollisk {

namespace {

bool digit(char c) {
    return c >= '0' && c <= '9';
}

// A number at `at`: digits, or groups of three digits after the first joined by one
// separator. Moves `at` past it. None when no digit is there or it does not fit.
std::optional<std::uintmax_t> number(std::string_view text, size_t& at) {
    size_t end = at;
    while (end < text.size() && digit(text[end]))
        ++end;
    if (end == at || end - at > 18) return std::nullopt;
    std::uintmax_t value = 0;
    for (size_t i = at; i < end; ++i)
        value = value * 10 + static_cast<unsigned>(text[i] - '0');
    // Groups need a first group of at most three digits; "385050" has no separators at all.
    if (end - at <= 3) {
        while (end + 4 <= text.size() &&
               (text[end] == ',' || text[end] == '.' || text[end] == ' ') && digit(text[end + 1]) &&
               digit(text[end + 2]) && digit(text[end + 3]) &&
               (end + 4 == text.size() || !digit(text[end + 4]))) {
            if (value > UINTMAX_MAX / 1000) return std::nullopt;
            value = value * 1000 +
                    static_cast<unsigned>((text[end + 1] - '0') * 100 + (text[end + 2] - '0') * 10 +
                                          (text[end + 3] - '0'));
            end += 4;
        }
    }
    at = end;
    return value;
}

} // namespace

std::optional<SteamUpdateLog::Progress> SteamUpdateLog::progressIn(std::string_view line) {
    // The last parenthesised part holding exactly two numbers, the first not above the second.
    std::optional<Progress> found;
    for (size_t open = line.find('('); open != std::string_view::npos;
         open = line.find('(', open + 1)) {
        const size_t close = line.find(')', open);
        if (close == std::string_view::npos) break;
        const auto inside = line.substr(open + 1, close - open - 1);
        size_t at = 0;
        std::optional<std::uintmax_t> numbers[2];
        bool fits = true;
        int count = 0;
        while (at < inside.size() && fits) {
            if (!digit(inside[at])) {
                if (inside[at] == '(') fits = false;
                ++at;
                continue;
            }
            if (count == 2)
                fits = false;
            else if (!(numbers[count++] = number(inside, at)))
                fits = false;
        }
        if (fits && count == 2 && *numbers[0] <= *numbers[1] && *numbers[1] > 0)
            found = Progress{*numbers[0], *numbers[1]};
    }
    return found;
}

bool SteamUpdateLog::failureIn(std::string_view line) {
    // "http", a few letters of any language or spaces, then the status number.
    std::string lower(line);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (size_t at = lower.find("http"); at != std::string::npos; at = lower.find("http", at + 1)) {
        size_t i = at + 4;
        // "https://…" is an address, not a status.
        if (i < lower.size() && (lower[i] == 's' || lower[i] == ':')) continue;
        size_t gap = 0;
        while (i < lower.size() && !digit(lower[i]) && gap < 40 &&
               (std::isalpha(static_cast<unsigned char>(lower[i])) ||
                static_cast<unsigned char>(lower[i]) >= 0x80 || lower[i] == ' ' ||
                lower[i] == '-' || lower[i] == '_' || lower[i] == ':' || lower[i] == '=')) {
            ++i;
            ++gap;
        }
        if (gap > 0 && i < lower.size() && digit(lower[i])) return true;
    }
    return false;
}

void SteamUpdateLog::take(std::string_view line) {
    if (const auto progress = progressIn(line)) {
        // A download that starts again after a failure is no longer failing.
        progress_ = progress;
        downloaded_ = progress->received == progress->total;
        failed_ = false;
        done_ = false;
        return;
    }
    if (failureIn(line)) {
        failed_ = true;
        return;
    }
    if (downloaded_ && !failed_) done_ = true;
}

bool SteamUpdateLog::feed(std::string_view bytes) {
    bool lines = false;
    for (;;) {
        const size_t end = bytes.find('\n');
        if (end == std::string_view::npos) break;
        pending_.append(bytes.substr(0, end));
        if (!pending_.empty() && pending_.back() == '\r') pending_.pop_back();
        take(pending_);
        pending_.clear();
        lines = true;
        bytes.remove_prefix(end + 1);
    }
    // A line longer than any of Steam's is no line of its: only its end is kept.
    pending_.append(bytes);
    if (pending_.size() > 64 * 1024) pending_.erase(0, pending_.size() - 64 * 1024);
    return lines;
}

bool SteamUpdateLog::read(const std::filesystem::path& log, std::uintmax_t limit) {
    FileDescriptor file(::open(log.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat status {};
    if (!file || ::fstat(file.get(), &status) != 0) return false;
    const auto identity = std::pair<std::uintmax_t, std::uintmax_t>(status.st_dev, status.st_ino);
    const auto size = static_cast<std::uintmax_t>(status.st_size);
    if ((identity_ && *identity_ != identity) || size < offset_) {
        offset_ = 0;
        pending_.clear();
    }
    identity_ = identity;
    return readGrowth(file.get(), offset_, size, limit,
                      [&](std::string_view bytes) { return feed(bytes); });
}

} // namespace hollisk
