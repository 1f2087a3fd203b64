#include "Core/HomeRedaction.h"

#include <cstring>
#include <optional>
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

} // namespace

std::string redactHome(std::string_view text, const std::filesystem::path& home) {
    auto posixHome = home.lexically_normal().string();
    while (posixHome.size() > 1 && posixHome.back() == '/')
        posixHome.pop_back();
    std::vector<std::string_view> homeComponents;
    if (posixHome.size() > 1 && posixHome.front() == '/') {
        for (size_t start = 1; start < posixHome.size();) {
            const auto slash = std::min(posixHome.find('/', start), posixHome.size());
            homeComponents.push_back(std::string_view(posixHome).substr(start, slash - start));
            start = slash + 1;
        }
    } else {
        posixHome.clear(); // "/" or no home: nothing of it to hide
    }

    std::string result;
    result.reserve(text.size());
    size_t at = 0;
    // Copies up to `end`, with the user folder's name (from `name` on, `length` long) replaced.
    const auto replaceName = [&](size_t name, size_t length) {
        result.append(text.substr(at, name - at));
        result.append(userPlaceholder);
        at = name + length;
    };
    // A Windows user folder after "users" at `after`, if there is one to hide.
    // `inside`: only a name with more of the path after it ("users\\<login>\\…").
    const auto userFolder = [&](std::optional<size_t> after, bool inside = false) -> bool {
        if (!after || !separatorAt(text, *after)) return false;
        size_t name = *after;
        while (const auto length = separatorAt(text, name))
            name += length;
        const auto found = userName(text, name);
        if (found.empty() || sharedUserFolder(found) || !endsPath(text, name + found.size()) ||
            (inside && !separatorAt(text, name + found.size())))
            return false;
        replaceName(name, found.size());
        return true;
    };

    while (at < text.size()) {
        const char c = text[at];
        if (!posixHome.empty() && c == '/' && text.substr(at, posixHome.size()) == posixHome &&
            endsPath(text, at + posixHome.size()) && beginsPosixPath(text, at)) {
            result += '~';
            at += posixHome.size();
            continue;
        }
        const bool drive = at + 1 < text.size() && text[at + 1] == ':' && beginsWord(text, at);
        if (drive && lower(c) == 'z' && !homeComponents.empty()) {
            if (const auto end = matchComponents(text, at + 2, homeComponents, true);
                end && endsPath(text, *end)) {
                result.append(text.substr(at, 2)).append("~");
                at = *end;
                continue;
            }
        }
        // Wine's spelling of a path outside every drive: "\\?\unix\home\u".
        if (!homeComponents.empty() && lower(c) == 'u' && equalFolded(text.substr(at, 4), "unix") &&
            followsDevicePrefix(text, at)) {
            if (const auto end = matchComponents(text, at + 4, homeComponents, false);
                end && endsPath(text, *end)) {
                result.append(text.substr(at, 4)).append("~");
                at = *end;
                continue;
            }
        }
        if (drive && lower(c) == 'c' && userFolder(matchComponents(text, at + 2, {"users"}, true)))
            continue;
        if (c == 'd' && (at == 0 || isSeparator(text[at - 1]) || !continuesName(text[at - 1])) &&
            text.substr(at, 7) == "drive_c" &&
            userFolder(matchComponents(text, at + 7, {"users"}, false)))
            continue;
        // A Windows user folder written without its drive: "\\users\\<login>\\…", "users\\…".
        if (lower(c) == 'u' && (at == 0 || !continuesName(text[at - 1])) &&
            equalFolded(text.substr(at, 5), "users") && text.substr(at + 5, 1) != "/" &&
            userFolder(at + 5, true))
            continue;
        result += c;
        ++at;
    }
    return result;
}

} // namespace hollisk
