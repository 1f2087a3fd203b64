#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace hollisk {

// A small reader of RTF documents, enough for a licence text: plain text, paragraphs and line
// breaks, bold, italic, \uN and \'hh escapes; font, colour and style tables, document info,
// pictures and other "\*" destinations are skipped. Returns the text as simple HTML (<p>, <br>,
// <b>, <i>), or none when the data is not a well-formed RTF document.
std::optional<std::string> rtfToHTML(std::string_view rtf);

} // namespace hollisk
