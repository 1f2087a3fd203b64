#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace hollisk {

// Follows Steam's own update log ("logs/bootstrap_log.txt" in the Steam folder) while Steam
// updates itself. The log grows across runs and speaks the user's Steam language, so only
// number patterns are trusted:
// - progress: a parenthesised pair of numbers, "(385050 of 494168 KB)", whatever the words
//   between and after them, with ",", "." or " " between groups of three digits, or none;
// - done: a progress line whose amount has reached its total, then any later line. Steam
//   writes its next steps (unpacking, installing, launching) in the user's language, so that
//   it moved past a complete download is the one sign every language shares;
// - failed: "http" followed by a status number on a line, as in "http error 0 (…)": the
//   transfer's protocol and status are not translated.
// Any other line changes nothing.
class SteamUpdateLog {
  public:
    struct Progress {
        std::uintmax_t received = 0; // KB
        std::uintmax_t total = 0;    // KB
    };

    // Follows the log from `offset`: its size when Steam was started.
    explicit SteamUpdateLog(std::uintmax_t offset = 0) : offset_(offset) {}

    // Reads what was added to the log since the last read, at most `limit` bytes at a time.
    // A log that is now shorter than where it stood, or another file under its name, was
    // replaced: it is read from its start. A missing or unreadable log changes nothing.
    // Returns whether any new whole line came.
    bool read(const std::filesystem::path& log, std::uintmax_t limit = 1 << 20);
    // Takes bytes of the log as they come; a last line without its line feed waits for it.
    // Returns whether any new whole line came.
    bool feed(std::string_view bytes);

    std::optional<Progress> progress() const { return progress_; }
    bool done() const { return done_; }
    // A download failure since the last progress line.
    bool failed() const { return failed_; }

    // Reads one line: none when it is not a progress line.
    static std::optional<Progress> progressIn(std::string_view line);
    // Whether a line reports a failed transfer.
    static bool failureIn(std::string_view line);

  private:
    void take(std::string_view line);

    std::uintmax_t offset_;
    std::optional<std::pair<std::uintmax_t, std::uintmax_t>> identity_; // device and inode
    std::string pending_;
    std::optional<Progress> progress_;
    bool downloaded_ = false;
    bool done_ = false;
    bool failed_ = false;
};

} // namespace hollisk
