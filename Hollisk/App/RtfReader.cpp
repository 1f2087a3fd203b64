#include "App/RtfReader.h"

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

struct Style {
    bool bold = false;
    bool italic = false;
    bool skip = false;      // inside a destination that holds no text
    int fallbackLength = 1; // \ucN: characters after \uN that stand in for it
};

class Writer {
  public:
    // A \uN value: UTF-16, so a character past U+FFFF comes as two of them.
    void unicode(int value, const Style& style) {
        if (style.skip) return;
        if (value < 0) value += 65536;
        const bool high = value >= 0xD800 && value <= 0xDBFF;
        const bool low = value >= 0xDC00 && value <= 0xDFFF;
        if (low && pendingHigh_) {
            const char32_t c =
                0x10000 + ((*pendingHigh_ - 0xD800) << 10) + char32_t(value - 0xDC00);
            pendingHigh_.reset();
            character(c, style);
        } else if (high) {
            flushHigh(style);
            pendingHigh_ = static_cast<char32_t>(value);
        } else {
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
        close();
        html_ += "</p><p>";
    }
    std::string finish() {
        if (pendingHigh_) append(replacement);
        close();
        return "<p>" + html_ + "</p>";
    }

  private:
    static constexpr char32_t replacement = 0xFFFD;

    // A high surrogate not followed by its low half stands for nothing: U+FFFD.
    void flushHigh(const Style& style) {
        if (pendingHigh_) {
            pendingHigh_.reset();
            character(replacement, style);
        }
    }
    void open(const Style& style) {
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

} // namespace

std::optional<std::string> rtfToHTML(std::string_view rtf) {
    if (!rtf.starts_with("{\\rtf")) return std::nullopt;
    std::vector<Style> stack;
    Style style;
    Writer writer;
    int pendingFallback = 0; // characters still to drop after a \uN
    bool groupStart = false;

    for (size_t i = 0; i < rtf.size();) {
        const char c = rtf[i];
        if (c == '{') {
            stack.push_back(style);
            groupStart = true;
            ++i;
            continue;
        }
        if (c == '}') {
            if (stack.empty()) return std::nullopt;
            style = stack.back();
            stack.pop_back();
            pendingFallback = 0;
            ++i;
            if (stack.empty()) return writer.finish(); // the document's own group has ended
            continue;
        }
        const bool firstInGroup = std::exchange(groupStart, false);
        if (c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        if (c != '\\') {
            if (pendingFallback > 0)
                --pendingFallback;
            else
                writer.character(static_cast<unsigned char>(c), style);
            ++i;
            continue;
        }
        // A control symbol or a control word.
        if (i + 1 >= rtf.size()) return std::nullopt;
        const char next = rtf[i + 1];
        if (!std::isalpha(static_cast<unsigned char>(next))) {
            i += 2;
            if (next == '\'') {
                if (i + 2 > rtf.size()) return std::nullopt;
                unsigned value = 0;
                auto [end, error] = std::from_chars(rtf.data() + i, rtf.data() + i + 2, value, 16);
                if (error != std::errc() || end != rtf.data() + i + 2) return std::nullopt;
                i += 2;
                if (pendingFallback > 0) {
                    --pendingFallback;
                    continue;
                }
                const char32_t mapped =
                    value >= 0x80 && value < 0xA0 ? cp1252[value - 0x80] : value;
                writer.character(mapped, style);
            } else if (next == '*') {
                style.skip = true; // an optional destination this reader does not know
            } else if (next == '~') {
                writer.character(0xA0, style);
            } else if (next == '\\' || next == '{' || next == '}') {
                writer.character(static_cast<unsigned char>(next), style);
            }
            continue;
        }
        size_t end = i + 1;
        while (end < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[end])))
            ++end;
        const std::string_view word = rtf.substr(i + 1, end - i - 1);
        std::optional<int> parameter;
        size_t numberEnd = end;
        if (numberEnd < rtf.size() &&
            (rtf[numberEnd] == '-' || std::isdigit(static_cast<unsigned char>(rtf[numberEnd])))) {
            ++numberEnd;
            while (numberEnd < rtf.size() &&
                   std::isdigit(static_cast<unsigned char>(rtf[numberEnd])))
                ++numberEnd;
            int value = 0;
            auto [last, error] = std::from_chars(rtf.data() + end, rtf.data() + numberEnd, value);
            if (error != std::errc() || last != rtf.data() + numberEnd) return std::nullopt;
            parameter = value;
        }
        i = numberEnd;
        if (i < rtf.size() && rtf[i] == ' ') ++i; // the delimiting space belongs to the word

        if (firstInGroup && isSkippedDestination(word))
            style.skip = true;
        else if (word == "par")
            writer.paragraph(style);
        else if (word == "line")
            writer.lineBreak(style);
        else if (word == "tab")
            writer.character('\t', style);
        else if (word == "b")
            style.bold = parameter.value_or(1) != 0;
        else if (word == "i")
            style.italic = parameter.value_or(1) != 0;
        else if (word == "plain")
            style.bold = style.italic = false;
        else if (word == "uc")
            style.fallbackLength = parameter.value_or(1);
        else if (word == "u" && parameter) {
            writer.unicode(*parameter, style);
            pendingFallback = style.fallbackLength;
        } else if (word == "bin") {
            // Binary data: its bytes are not text, whatever they look like.
            const size_t length = static_cast<size_t>(std::max(parameter.value_or(0), 0));
            i += std::min(length, rtf.size() - i);
        }
    }
    return std::nullopt; // the document's group never closed
}

} // namespace hollisk
