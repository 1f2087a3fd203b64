#include "Core/LibraryFolders.h"

#include "Core/Failure.h"

#include <algorithm>
#include <optional>

namespace hollisk {

namespace {

// Steam writes a few kilobytes; a file far larger, or nested deeper, is not its list.
constexpr size_t textLimit = 1024 * 1024;
constexpr int depthLimit = 32;

class Reader {
  public:
    explicit Reader(std::string_view text) : text_(text) {}

    // The root: one name and its block, then nothing more.
    std::vector<std::string> paths() {
        if (!quoted()) fail();
        if (!open()) fail();
        std::vector<std::string> found;
        while (!close()) {
            const auto key = quoted();
            if (!key) fail();
            const bool numbered = !key->empty() && std::ranges::all_of(*key, [](char c) {
                return c >= '0' && c <= '9';
            });
            if (const auto value = quoted()) {
                if (numbered) found.push_back(*value); // the older form
            } else if (open()) {
                auto path = block(1);
                if (numbered && path) found.push_back(std::move(*path));
            } else {
                fail();
            }
        }
        skipSpace();
        if (at_ != text_.size()) fail();
        return found;
    }

  private:
    [[noreturn]] static void fail() { throw Failure("The list of Steam libraries is malformed."); }

    void skipSpace() {
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                ++at_;
            } else if (text_.substr(at_, 2) == "//") {
                while (at_ < text_.size() && text_[at_] != '\n')
                    ++at_;
            } else {
                return;
            }
        }
    }
    bool take(char wanted) {
        skipSpace();
        if (at_ == text_.size() || text_[at_] != wanted) return false;
        ++at_;
        return true;
    }
    bool open() { return take('{'); }
    bool close() {
        skipSpace();
        if (at_ == text_.size()) fail(); // a block never closed
        return take('}');
    }
    // A quoted text with its escapes undone; none when no quote starts here.
    std::optional<std::string> quoted() {
        if (!take('"')) return std::nullopt;
        std::string value;
        while (at_ < text_.size() && text_[at_] != '"') {
            char c = text_[at_++];
            if (c == '\\') {
                if (at_ == text_.size()) fail();
                c = text_[at_++];
                if (c == 'n')
                    c = '\n';
                else if (c == 't')
                    c = '\t';
            }
            value += c;
        }
        if (at_ == text_.size()) fail(); // no closing quote
        ++at_;
        return value;
    }
    // An entry's block, its "path" returned; nested blocks ("apps") are read and passed over.
    std::optional<std::string> block(int depth) {
        if (depth > depthLimit) fail();
        std::optional<std::string> path;
        while (!close()) {
            const auto key = quoted();
            if (!key) fail();
            if (const auto value = quoted()) {
                if (*key == "path") path = *value;
            } else if (open()) {
                block(depth + 1);
            } else {
                fail();
            }
        }
        return path;
    }

    std::string_view text_;
    size_t at_ = 0;
};

} // namespace

std::vector<std::string> libraryFolderPaths(std::string_view text) {
    if (text.size() > textLimit) throw Failure("The list of Steam libraries is too large.");
    return Reader(text).paths();
}

} // namespace hollisk
