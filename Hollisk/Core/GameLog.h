#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace hollisk {

struct GameLogFormat;

// Follows a game's own log (see GameLogFormat) while the game runs: only the bytes added since
// the last read, at most a bounded amount per read, so a look never waits on it. The game
// rewrites its log at each start: a log that is now shorter than where it stood, or another
// file under its name, is read from its start. A link, a FIFO or anything else that is not a
// regular file is not read at all.
class GameLog {
  public:
    // Follows the log from `offset`: its size when following began.
    explicit GameLog(std::uintmax_t offset = 0) : offset_(offset) {}
    // Follows the log from where it stands now (nothing when it is missing), remembering its
    // first bytes: the game rewrites it in place, and a log that grew past where it stood with
    // other first bytes is another session's.
    static GameLog at(const std::filesystem::path& log);

    // Reads what was added since the last read, at most `limit` bytes. A missing or unreadable
    // log changes nothing. Returns whether any new whole line came.
    bool read(const std::filesystem::path& log, const GameLogFormat& format,
              std::uintmax_t limit = 256 * 1024);
    // Takes bytes of the log as they come; a last line without its line feed waits for it.
    // Returns whether any new whole line came.
    bool feed(std::string_view bytes, const GameLogFormat& format);

    // The last loading step the log named, or empty.
    const std::string& step() const { return step_; }
    // Whether the quit line came, and no other line after it.
    bool quit() const { return quit_; }
    // Whether the log was found replaced (the game started again) since following began.
    bool restarted() const { return restarted_; }

    // The step a line names: the text after the format's step line up to "]"; none for any
    // other line.
    static std::optional<std::string> stepIn(std::string_view line, const GameLogFormat& format);

  private:
    void take(std::string_view line, const GameLogFormat& format);

    std::uintmax_t offset_;
    std::optional<std::pair<std::uintmax_t, std::uintmax_t>> identity_; // device and inode
    std::string head_; // the log's first bytes as last seen, at most headSize
    std::string pending_;
    std::string step_;
    bool quit_ = false;
    bool restarted_ = false;
};

} // namespace hollisk
