/*
 * Turns RTF text into HTML in one pass, from the first brace to the one that closes it. Reader
 * walks the bytes and keeps a stack with one saved style for each open group. Writer receives
 * characters and breaks together with the style in force, decides from it which tags to open or
 * close, and writes UTF-8. The HTML is handed out only when the outer group closes, so a document
 * that breaks off or cannot be parsed gives none, not a part of its text.
 */
#include "Core/RtfReader.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string>
#include <utility>
#include <vector>

namespace hollisk {

namespace {

// Windows-1252 for the bytes 0x80-0x9F; every other byte is Latin-1.
constexpr char32_t cp1252[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// What a group's end restores. A nested group starts with the values of the one around it, so skip
// reaches every group inside a skipped one.
struct Style {
    bool bold = false;
    bool italic = false;
    bool skip = false;      // inside a destination that holds no text
    int fallbackLength = 1; // \ucN: characters after \uN that stand in for it
};

// Collects the HTML. bold_ and italic_ say which tags are open now. They are brought in line with
// a style only when there is something to write, so a style change with no text after it leaves no
// empty tags.
class Writer {
  public:
    // A \uN value: UTF-16, so a character past U+FFFF comes as two of them.
    void unicode(int value, const Style& style) {
        if (style.skip) return;
        // RTF writes the number as a signed 16-bit value: -10179 stands for 55357, which is
        // 0xD83D.
        if (value < 0) value += 65536;
        const bool high = value >= 0xD800 && value <= 0xDBFF;
        const bool low = value >= 0xDC00 && value <= 0xDFFF;
        if (low && pendingHigh_) {
            // With 0xD83D waiting and 0xDE00 arriving, this is 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            const char32_t c = 0x10000 + ((*pendingHigh_ - 0xD800) << 10) +
                               (static_cast<char32_t>(value) - 0xDC00);
            // Emptied before the call, or character would first write the waiting half as U+FFFD.
            pendingHigh_.reset();
            character(c, style);
        } else if (high) {
            flushHigh(style);
            pendingHigh_ = static_cast<char32_t>(value);
        } else {
            // A low half with no high one before it, or a number outside 16 bits, becomes U+FFFD.
            character(low || value < 0 || value > 0xFFFF ? replacement : char32_t(value), style);
        }
    }
    void character(char32_t c, const Style& style) {
        if (style.skip) return;
        flushHigh(style);
        open(style);
        if (c == '&')
            html_ += "&amp;";
        else if (c == '<')
            html_ += "&lt;";
        else if (c == '>')
            html_ += "&gt;";
        else
            append(c);
    }
    void lineBreak(const Style& style) {
        if (style.skip) return;
        flushHigh(style);
        open(style);
        html_ += "<br>";
    }
    void paragraph(const Style& style) {
        if (style.skip) return;
        flushHigh(style);
        // Inline tags may not span two paragraphs. The next character opens them again if its
        // style still asks for them.
        close();
        html_ += "</p><p>";
    }
    std::string finish() {
        // No style is at hand here, so the mark goes straight to append, inside whatever tags are
        // still open.
        if (pendingHigh_) append(replacement);
        close();
        return "<p>" + html_ + "</p>";
    }

  private:
    static constexpr char32_t replacement = 0xFFFD;

    // A high surrogate not followed by its low half stands for nothing: U+FFFD.
    void flushHigh(const Style& style) {
        if (pendingHigh_) {
            // Reset before the call: character calls flushHigh again, and the two would otherwise
            // never return.
            pendingHigh_.reset();
            character(replacement, style);
        }
    }
    void open(const Style& style) {
        // Any difference closes both tags, which keeps italic nested inside bold. Going from bold
        // italic to italic alone closes i and b, then opens i again.
        if (bold_ != style.bold || italic_ != style.italic) close();
        if (style.bold && !bold_) html_ += "<b>", bold_ = true;
        if (style.italic && !italic_) html_ += "<i>", italic_ = true;
    }
    void close() {
        if (italic_) html_ += "</i>", italic_ = false;
        if (bold_) html_ += "</b>", bold_ = false;
    }
    void append(char32_t c) {
        if (c < 0x80) {
            html_.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            html_.push_back(static_cast<char>(0xC0 | (c >> 6)));
            html_.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            // U+20AC takes this branch and becomes the bytes E2 82 AC.
            html_.push_back(static_cast<char>(0xE0 | (c >> 12)));
            html_.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            html_.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            html_.push_back(static_cast<char>(0xF0 | (c >> 18)));
            html_.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            html_.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            html_.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    std::string html_;
    std::optional<char32_t> pendingHigh_;
    bool bold_ = false;
    bool italic_ = false;
};

bool isSkippedDestination(std::string_view word) {
    for (const char* name : {"fonttbl", "colortbl", "stylesheet", "info", "pict", "header",
                             "footer", "listtable", "listoverridetable", "generator"})
        if (word == name) return true;
    return false;
}

// A control word: its letters and its optional numeric parameter.
struct ControlWord {
    std::string_view word;
    std::optional<int> parameter;
};

bool isLetter(char c) {
    // The cast is needed because std::isalpha is undefined for a negative value, which a byte from
    // 0x80 up can be as a plain char; the same holds in isDigit.
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

bool isDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// One pass over a document: groups keep the style of their start, control words change it or
// write breaks, everything else is text.
class Reader {
  public:
    explicit Reader(std::string_view rtf) : rtf_(rtf) {}

    std::optional<std::string> read() {
        while (at_ < rtf_.size()) {
            const char c = rtf_[at_];
            if (c == '{') {
                openGroup();
                continue;
            }
            if (c == '}') {
                if (stack_.empty()) return std::nullopt;
                closeGroup();
                if (stack_.empty()) return writer_.finish(); // the document's own group has ended
                continue;
            }
            // Reads the flag and clears it, so a control word later in the group does not count as
            // first.
            const bool firstInGroup = std::exchange(groupStart_, false);
            if (c != '\\') {
                // Line ends in the source are layout, not text; breaks come from \par and \line.
                if (c != '\r' && c != '\n') text(static_cast<unsigned char>(c));
                ++at_;
                continue;
            }
            // A control symbol or a control word.
            if (at_ + 1 >= rtf_.size()) return std::nullopt;
            const char next = rtf_[at_ + 1];
            if (!(isLetter(next) ? controlWord(firstInGroup) : controlSymbol(next)))
                return std::nullopt;
        }
        return std::nullopt; // the document's group never closed
    }

  private:
    void openGroup() {
        stack_.push_back(style_);
        groupStart_ = true;
        ++at_;
    }

    void closeGroup() {
        style_ = stack_.back();
        stack_.pop_back();
        pendingFallback_ = 0;
        ++at_;
    }

    // A character of text, unless it stands in for the \uN before it.
    void text(char32_t c) {
        if (pendingFallback_ > 0)
            --pendingFallback_;
        else
            writer_.character(c, style_);
    }

    bool controlSymbol(char symbol) {
        // Steps past the backslash and the symbol; hexEscape relies on at_ standing on its first
        // digit.
        at_ += 2;
        if (symbol == '\'') return hexEscape();
        if (symbol == '*')
            style_.skip = true; // an optional destination this reader does not know
        else if (symbol == '~')
            writer_.character(0xA0, style_);
        else if (symbol == '\\' || symbol == '{' || symbol == '}')
            writer_.character(static_cast<unsigned char>(symbol), style_);
        return true;
    }

    // \'hh: a byte of Windows-1252.
    bool hexEscape() {
        if (at_ + 2 > rtf_.size()) return false;
        unsigned value = 0;
        auto [end, error] = std::from_chars(rtf_.data() + at_, rtf_.data() + at_ + 2, value, 16);
        // from_chars stops at the first character that is no hex digit, so "4g" ends one short and
        // the document is refused.
        if (error != std::errc() || end != rtf_.data() + at_ + 2) return false;
        at_ += 2;
        text(value >= 0x80 && value < 0xA0 ? cp1252[value - 0x80] : value);
        return true;
    }

    bool controlWord(bool firstInGroup) {
        const auto control = readControlWord();
        if (!control) return false;
        apply(*control, firstInGroup);
        return true;
    }

    // The word at the backslash, its parameter and the space that ends it; none for a parameter
    // that is no number.
    std::optional<ControlWord> readControlWord() {
        size_t end = at_ + 1;
        while (end < rtf_.size() && isLetter(rtf_[end]))
            ++end;
        ControlWord control{rtf_.substr(at_ + 1, end - at_ - 1), std::nullopt};
        size_t numberEnd = end;
        if (numberEnd < rtf_.size() && (rtf_[numberEnd] == '-' || isDigit(rtf_[numberEnd]))) {
            ++numberEnd;
            while (numberEnd < rtf_.size() && isDigit(rtf_[numberEnd]))
                ++numberEnd;
            int value = 0;
            auto [last, error] = std::from_chars(rtf_.data() + end, rtf_.data() + numberEnd, value);
            // A lone minus sign or a number too large for int fails here, and the whole document
            // with it.
            if (error != std::errc() || last != rtf_.data() + numberEnd) return std::nullopt;
            control.parameter = value;
        }
        at_ = numberEnd;
        if (at_ < rtf_.size() && rtf_[at_] == ' ') ++at_; // the delimiting space belongs to it
        return control;
    }

    // Words without a branch here write nothing and change no style. \b and \i without a number
    // switch the style on, and a 0 switches it off.
    void apply(const ControlWord& control, bool firstInGroup) {
        const auto word = control.word;
        const auto parameter = control.parameter;
        // After \* the next word is no longer first in its group, but \* has set skip already.
        if (firstInGroup && isSkippedDestination(word))
            style_.skip = true;
        else if (word == "par")
            writer_.paragraph(style_);
        else if (word == "line")
            writer_.lineBreak(style_);
        else if (word == "tab")
            writer_.character('\t', style_);
        else if (word == "b")
            style_.bold = parameter.value_or(1) != 0;
        else if (word == "i")
            style_.italic = parameter.value_or(1) != 0;
        else if (word == "plain")
            style_.bold = style_.italic = false;
        else if (word == "uc")
            style_.fallbackLength = parameter.value_or(1);
        else if (word == "u" && parameter) {
            writer_.unicode(*parameter, style_);
            pendingFallback_ = style_.fallbackLength;
        } else if (word == "bin") {
            // Binary data: its bytes are not text, whatever they look like.
            const size_t length = static_cast<size_t>(std::max(parameter.value_or(0), 0));
            // at_ already stands on the first data byte. Jumping over the data keeps a brace in it
            // from opening or closing a group, and the cut to what is left keeps at_ within the
            // text.
            at_ += std::min(length, rtf_.size() - at_);
        }
    }

    std::string_view rtf_;
    size_t at_ = 0;
    std::vector<Style> stack_;
    Style style_;
    Writer writer_;
    int pendingFallback_ = 0; // characters still to drop after a \uN
    bool groupStart_ = false;
};

} // namespace

std::optional<std::string> rtfToHTML(std::string_view rtf) {
    // The test also ensures that a group is open before any text comes.
    if (!rtf.starts_with("{\\rtf")) return std::nullopt;
    return Reader(rtf).read();
}

} // namespace hollisk
