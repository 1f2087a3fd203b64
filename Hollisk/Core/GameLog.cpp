#include "Core/GameLog.h"

#include "Base/FileDescriptor.h"
#include "Core/Files.h"
#include "Core/GameLogFormat.h"
#include "Core/GrowingFile.h"

#include <algorithm>
#include <exception>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace hollisk {

namespace {

// A step's name is a short label: more than this is no step of the game's.
constexpr std::size_t longestStep = 200;
// A line longer than this is no line of the game's: only its end is kept.
constexpr std::size_t longestLine = 64 * 1024;
// How much of the log's start tells one session's log from the next: its first line's time.
constexpr std::size_t headSize = 64;

// The first bytes of an open log of `size` bytes; empty when they cannot be read.
std::string headOf(int file, std::uintmax_t size) {
    std::string head(static_cast<size_t>(std::min<std::uintmax_t>(size, headSize)), '\0');
    const ssize_t count = ::pread(file, head.data(), head.size(), 0);
    head.resize(count > 0 ? static_cast<size_t>(count) : 0);
    return head;
}

// A regular file, never through a link, and its status; none otherwise.
FileDescriptor openLog(const std::filesystem::path& log, struct stat& status) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(log, error))) return {};
    FileDescriptor file;
    try {
        file = openRegularFile(log);
    } catch (const std::exception&) {
        return {}; // gone meanwhile, or replaced by a FIFO: nothing to read this time
    }
    if (::fstat(file.get(), &status) != 0) return {};
    return file;
}

} // namespace

std::optional<std::string> GameLog::stepIn(std::string_view line, const GameLogFormat& format) {
    const auto at = line.find(format.stepLine);
    if (at == std::string_view::npos) return std::nullopt;
    auto rest = line.substr(at + format.stepLine.size());
    const auto end = rest.find(']');
    if (end == std::string_view::npos || end == 0 || end > longestStep) return std::nullopt;
    rest = rest.substr(0, end);
    // Control characters would break the window's one line and the command's output.
    if (std::ranges::any_of(rest, [](unsigned char c) { return c < 0x20 || c == 0x7F; }))
        return std::nullopt;
    return std::string(rest);
}

void GameLog::take(std::string_view line, const GameLogFormat& format) {
    if (line.find(format.quitLine) != std::string_view::npos) {
        quit_ = true;
        return;
    }
    // The game closing writes a few more lines after its quit line (saving its options):
    // only a new step means it went on.
    if (auto step = stepIn(line, format)) {
        step_ = std::move(*step);
        quit_ = false;
    }
}

bool GameLog::feed(std::string_view bytes, const GameLogFormat& format) {
    bool lines = false;
    for (;;) {
        const size_t end = bytes.find('\n');
        if (end == std::string_view::npos) break;
        pending_.append(bytes.substr(0, end));
        if (!pending_.empty() && pending_.back() == '\r') pending_.pop_back();
        take(pending_, format);
        pending_.clear();
        lines = true;
        bytes.remove_prefix(end + 1);
    }
    pending_.append(bytes);
    if (pending_.size() > longestLine) pending_.erase(0, pending_.size() - longestLine);
    return lines;
}

GameLog GameLog::at(const std::filesystem::path& log) {
    struct stat status {};
    const auto file = openLog(log, status);
    if (!file) return GameLog(0);
    GameLog following(static_cast<std::uintmax_t>(status.st_size));
    following.identity_ = std::pair<std::uintmax_t, std::uintmax_t>(status.st_dev, status.st_ino);
    following.head_ = headOf(file.get(), following.offset_);
    return following;
}

bool GameLog::read(const std::filesystem::path& log, const GameLogFormat& format,
                   std::uintmax_t limit) {
    struct stat status {};
    const auto file = openLog(log, status);
    if (!file) return false;
    const auto identity = std::pair<std::uintmax_t, std::uintmax_t>(status.st_dev, status.st_ino);
    const auto size = static_cast<std::uintmax_t>(status.st_size);
    const auto head = headOf(file.get(), size);
    const auto common = std::min(head.size(), head_.size());
    const bool rewritten = head.compare(0, common, head_, 0, common) != 0;
    const bool replaced = (identity_ && *identity_ != identity) || size < offset_ || rewritten;
    if (replaced) {
        offset_ = 0;
        pending_.clear();
        step_.clear();
        quit_ = false;
        restarted_ = true;
    }
    identity_ = identity;
    if (replaced || head.size() >= head_.size()) head_ = head;
    return readGrowth(file.get(), offset_, size, limit,
                      [&](std::string_view bytes) { return feed(bytes, format); });
}

} // namespace hollisk
