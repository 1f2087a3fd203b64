#include "Core/HomeRedaction.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace hollisk {

namespace {

constexpr std::string_view userPlaceholder = "<user>";

// A character that can carry on a file name: where one follows (or precedes) a match, the
// match is only part of some other name.
bool continuesName(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) return true; // part of a non-ASCII letter
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return c != '\0' && std::strchr("_-.+@~#%$", c) != nullptr;
}

bool isSeparator(char c) {
    return c == '/' || c == '\\';
}

// The length of the path separator at `at`: a slash or backslash, or one percent-encoded as in
// a URL ("%2F", "%5C"); 0 when there is none.
size_t separatorAt(std::string_view text, size_t at) {
    if (at < text.size() && isSeparator(text[at])) return 1;
    if (at + 2 < text.size() && text[at] == '%' &&
        ((text[at + 1] == '2' && (text[at + 2] == 'F' || text[at + 2] == 'f')) ||
         (text[at + 1] == '5' && (text[at + 2] == 'C' || text[at + 2] == 'c'))))
        return 3;
    return 0;
}
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool equalFolded(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

// Whether a path ends at `end`: the text ends, a separator follows, or a character no name
// carries on with. A dot ending a sentence counts as an end too.
bool endsPath(std::string_view text, size_t end) {
    if (end == text.size() || separatorAt(text, end)) return true;
    if (text[end] == '.') return end + 1 == text.size() || isSpace(text[end + 1]);
    return !continuesName(text[end]);
}

// Whether `at` follows Windows' long-path or NT device prefix ("\\?\", "\??\", either slash,
// escaped or not), which Windows programs and Wine's own messages put before a drive or "unix".
bool followsDevicePrefix(std::string_view text, size_t at) {
    size_t start = at;
    bool question = false;
    while (start > 0 && (isSeparator(text[start - 1]) || text[start - 1] == '?')) {
        question = question || text[start - 1] == '?';
        --start;
    }
    return question && (start == 0 || !continuesName(text[start - 1]));
}

// Whether `at` follows a file URL's beginning ("file:///C:/…", or "file://C:/…").
bool followsFileURL(std::string_view text, size_t at) {
    size_t start = at;
    while (start > 0 && at - start < 3 && text[start - 1] == '/')
        --start;
    return at - start >= 2 && start >= 5 && equalFolded(text.substr(start - 5, 5), "file:") &&
           (start == 5 || !continuesName(text[start - 6]));
}

// Whether a Windows path ("Z:…", "C:…") may begin at `at`: not in the middle of a word.
bool beginsWord(std::string_view text, size_t at) {
    return at == 0 || (!continuesName(text[at - 1]) && !isSeparator(text[at - 1])) ||
           followsDevicePrefix(text, at) || followsFileURL(text, at);
}

// Whether the POSIX path at `at` (a "/") is a whole path, not the tail of a longer one:
// "/x/home/u" does not hold the home folder. Slashes in front ("//home/u", "file:///home/u")
// still name it.
bool beginsPosixPath(std::string_view text, size_t at) {
    while (at > 0 && text[at - 1] == '/')
        --at;
    return at == 0 || (!continuesName(text[at - 1]) && text[at - 1] != '\\');
}

// Matches `components` at `at`, each after one or more separators of either kind (Wine accepts
// both, and doubled backslashes are how its registry and logs escape them). Returns the end.
std::optional<size_t> matchComponents(std::string_view text, size_t at,
                                      const std::vector<std::string_view>& components,
                                      bool foldCase) {
    for (const auto component : components) {
        if (!separatorAt(text, at)) return std::nullopt;
        while (const auto length = separatorAt(text, at))
            at += length;
        const auto candidate = text.substr(at, component.size());
        if (foldCase ? !equalFolded(candidate, component) : candidate != component)
            return std::nullopt;
        at += component.size();
    }
    return at;
}

// The name of a Windows user folder starting at `at` (after "users" and its separators).
std::string_view userName(std::string_view text, size_t at) {
    size_t end = at;
    while (end < text.size() && continuesName(text[end]) && !separatorAt(text, end))
        ++end;
    while (end > at && text[end - 1] == '.' && (end == text.size() || isSpace(text[end])))
        --end; // a sentence's full stop
    return text.substr(at, end - at);
}

// Folders every prefix has, that name nobody.
bool sharedUserFolder(std::string_view name) {
    return equalFolded(name, "Public") || equalFolded(name, "Default");
}

// The home folder as a POSIX path without a trailing "/"; empty for "/" or no home, which
// leave nothing to hide.
std::string posixPathOf(const std::filesystem::path& home) {
    auto path = home.lexically_normal().string();
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path.size() > 1 && path.front() == '/' ? path : std::string();
}

// The names along a POSIX path: "/home/u" gives "home" and "u".
std::vector<std::string_view> componentsOf(std::string_view path) {
    std::vector<std::string_view> components;
    for (size_t start = 1; start < path.size();) {
        const auto slash = std::min(path.find('/', start), path.size());
        components.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return components;
}

// One pass over a text, copying it with each way of writing the home folder or a Windows user
// folder replaced where it starts.
class Redaction {
  public:
    Redaction(std::string_view text, const std::filesystem::path& home)
        : text_(text), posixHome_(posixPathOf(home)), homeComponents_(componentsOf(posixHome_)) {
        result_.reserve(text.size());
    }
    Redaction(const Redaction&) = delete; // the components point into posixHome_
    Redaction& operator=(const Redaction&) = delete;

    std::string run() {
        while (at_ < text_.size())
            if (!posixHome() && !driveHome() && !unixHome() && !windowsUser())
                result_ += text_[at_++];
        return std::move(result_);
    }

  private:
    // "/home/u" as a whole path: "~".
    bool posixHome() {
        if (posixHome_.empty() || text_[at_] != '/' ||
            text_.substr(at_, posixHome_.size()) != posixHome_ ||
            !endsPath(text_, at_ + posixHome_.size()) || !beginsPosixPath(text_, at_))
            return false;
        result_ += '~';
        at_ += posixHome_.size();
        return true;
    }

    // The drive Wine maps to the Mac's root: "Z:\home\u" as "Z:~".
    bool driveHome() {
        return !homeComponents_.empty() && lower(text_[at_]) == 'z' && driveAt() &&
               replaceHomeAfter(2, true);
    }

    // Wine's spelling of a path outside every drive: "\\?\unix\home\u".
    bool unixHome() {
        return !homeComponents_.empty() && lower(text_[at_]) == 'u' &&
               equalFolded(text_.substr(at_, 4), "unix") && followsDevicePrefix(text_, at_) &&
               replaceHomeAfter(4, false);
    }

    // A Windows user folder: "C:\users\<login>", "drive_c/users/<login>", or without its
    // drive, "\\users\\<login>\\…", "users\\…".
    bool windowsUser() {
        const char c = text_[at_];
        const bool wordStart = at_ == 0 || !continuesName(text_[at_ - 1]);
        if (lower(c) == 'c' && driveAt() &&
            userFolder(matchComponents(text_, at_ + 2, {"users"}, true)))
            return true;
        if (c == 'd' && (wordStart || isSeparator(text_[at_ - 1])) &&
            text_.substr(at_, 7) == "drive_c" &&
            userFolder(matchComponents(text_, at_ + 7, {"users"}, false)))
            return true;
        return lower(c) == 'u' && wordStart && equalFolded(text_.substr(at_, 5), "users") &&
               text_.substr(at_ + 5, 1) != "/" && userFolder(at_ + 5, true);
    }

    bool driveAt() const {
        return at_ + 1 < text_.size() && text_[at_ + 1] == ':' && beginsWord(text_, at_);
    }

    // Keeps the `kept` characters at the current place and replaces the home folder's
    // components after them with "~", when they are there as a whole path.
    bool replaceHomeAfter(size_t kept, bool foldCase) {
        const auto end = matchComponents(text_, at_ + kept, homeComponents_, foldCase);
        if (!end || !endsPath(text_, *end)) return false;
        result_.append(text_.substr(at_, kept)).append("~");
        at_ = *end;
        return true;
    }

    // A Windows user folder after "users" at `after`, if there is one to hide. `inside`: only a
    // name with more of the path after it ("users\\<login>\\…").
    bool userFolder(std::optional<size_t> after, bool inside = false) {
        if (!after || !separatorAt(text_, *after)) return false;
        size_t name = *after;
        while (const auto length = separatorAt(text_, name))
            name += length;
        const auto found = userName(text_, name);
        if (found.empty() || sharedUserFolder(found) || !endsPath(text_, name + found.size()) ||
            (inside && !separatorAt(text_, name + found.size())))
            return false;
        // Copies up to the name, and the placeholder in its place.
        result_.append(text_.substr(at_, name - at_));
        result_.append(userPlaceholder);
        at_ = name + found.size();
        return true;
    }

    std::string_view text_;
    const std::string posixHome_;
    const std::vector<std::string_view> homeComponents_;
    std::string result_;
    size_t at_ = 0;
};

} // namespace

std::string redactHome(std::string_view text, const std::filesystem::path& home) {
    return Redaction(text, home).run();
}

} // namespace hollisk

namespace hollisk {

namespace {

constexpr std::string_view steamNameMarker = "Current Steam name is [";
// Steam's names are at most 32 characters; in bytes, each may take four.
constexpr size_t steamNameLimit = 128;
constexpr size_t steamIDDigits = 17;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isAlphanumeric(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           static_cast<unsigned char>(c) >= 0x80;
}

std::string withoutSteamIDs(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        if (!isDigit(text[at])) {
            result += text[at++];
            continue;
        }
        size_t end = at;
        while (end < text.size() && isDigit(text[end]))
            ++end;
        if (end - at == steamIDDigits)
            result += "<steamid>";
        else
            result += text.substr(at, end - at);
        at = end;
    }
    return result;
}

std::string withoutName(std::string_view text, std::string_view name) {
    std::string result;
    size_t from = 0;
    for (size_t at = text.find(name); at != std::string_view::npos; at = text.find(name, at)) {
        const bool joinedBefore =
            at > 0 && isAlphanumeric(name.front()) && isAlphanumeric(text[at - 1]);
        const size_t after = at + name.size();
        const bool joinedAfter =
            after < text.size() && isAlphanumeric(name.back()) && isAlphanumeric(text[after]);
        if (joinedBefore || joinedAfter) {
            ++at;
            continue;
        }
        result += text.substr(from, at - from);
        result += "<steam name>";
        from = at = after;
    }
    result += text.substr(from);
    return result;
}

} // namespace

std::vector<std::string> steamNamesIn(std::string_view gameLog) {
    std::vector<std::string> found;
    for (size_t at = gameLog.find(steamNameMarker); at != std::string_view::npos;
         at = gameLog.find(steamNameMarker, at)) {
        at += steamNameMarker.size();
        const auto lineEnd = gameLog.find_first_of("\r\n", at);
        const auto line = gameLog.substr(at, lineEnd == std::string_view::npos ? gameLog.size() - at
                                                                               : lineEnd - at);
        // The name may hold a bracket itself: the line's last one closes it.
        const auto close = line.rfind(']');
        if (close == 0 || close == std::string_view::npos || close > steamNameLimit) continue;
        std::string name(line.substr(0, close));
        if (std::ranges::find(found, name) == found.end()) found.push_back(std::move(name));
    }
    // The longer first, so that a name holding another is taken whole.
    std::ranges::sort(
        found, [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    return found;
}

std::string redactSteamAccount(std::string_view text, const std::vector<std::string>& names) {
    std::string result(text);
    for (const auto& name : names)
        if (!name.empty()) result = withoutName(result, name);
    return withoutSteamIDs(result);
}

} // namespace hollisk
