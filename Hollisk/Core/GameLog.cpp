#include "Core/GameLog.h"

#include "Base/FileDescriptor.h"
#include "Core/Files.h"
#include "Core/GameLogFormat.h"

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

bool GameLog::read(const std::filesystem::path& log, const GameLogFormat& format,
                   std::uintmax_t limit) {
    // The game writes a plain file; a link planted in its place is not followed.
    std::error_code error;
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(log, error))) return false;
    FileDescriptor file;
    try {
        file = openRegularFile(log);
    } catch (const std::exception&) {
        return false; // gone meanwhile, or replaced by a FIFO: nothing to read this time
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) return false;
    const auto identity = std::pair<std::uintmax_t, std::uintmax_t>(status.st_dev, status.st_ino);
    const auto size = static_cast<std::uintmax_t>(status.st_size);
    if ((identity_ && *identity_ != identity) || size < offset_) {
        offset_ = 0;
        pending_.clear();
        step_.clear();
        quit_ = false;
        restarted_ = true;
    }
    identity_ = identity;
    bool lines = false;
    std::string buffer;
    while (offset_ < size && limit > 0) {
        buffer.resize(
            static_cast<size_t>(std::min<std::uintmax_t>({size - offset_, limit, 65536})));
        const ssize_t count =
            ::pread(file.get(), buffer.data(), buffer.size(), static_cast<off_t>(offset_));
        if (count <= 0) break;
        offset_ += static_cast<std::uintmax_t>(count);
        limit -= static_cast<std::uintmax_t>(count);
        lines = feed(std::string_view(buffer.data(), static_cast<size_t>(count)), format) || lines;
    }
    return lines;
}

} // namespace hollisk
