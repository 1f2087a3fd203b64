// The game's log, read as the following does: in pieces, each line a step, the quit line or
// nothing. The first line of an input is the catalog's "gameLog" object, so its reader is
// fuzzed too; an input whose first line is none uses the shipped format.
#include "Core/GameLog.h"
#include "Core/GameLogFormat.h"
#include "FuzzCheck.h"

#include <nlohmann/json.hpp>

namespace {

hollisk::GameLogFormat shippedLike() {
    return {.file = "Documents/My Games/Age of Empires IV/warnings.log",
            .stepLine = "Loading step: [",
            .quitLine = "Application shutdown complete",
            .syncErrors = "SyncError_"};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto text = fuzz::text(data, size);
    const auto newline = text.find('\n');
    auto format = shippedLike();
    try {
        const auto first = text.substr(0, newline == std::string_view::npos ? 0 : newline);
        if (const auto read = hollisk::gameLogFormatIn(
                "[{\"id\": \"g\", \"gameLog\": " + std::string(first) + "}]", "g")) {
            fuzz::require(!read->file.is_absolute() && !read->stepLine.empty() &&
                              !read->quitLine.empty(),
                          "a format is relative and names its lines");
            for (const auto& part : read->file)
                fuzz::require(part != "..", "a log stays inside the user's folder");
            format = *read;
        }
    } catch (const nlohmann::json::exception&) {
    }
    hollisk::GameLog whole, pieces;
    whole.feed(text, format);
    for (size_t at = 0; at < text.size(); at += 5)
        pieces.feed(text.substr(at, 5), format);
    fuzz::require(whole.step() == pieces.step() && whole.quit() == pieces.quit(),
                  "reading in pieces changes nothing");
    fuzz::require(whole.step().size() <= 200, "a step is a short label");
    for (const char c : whole.step())
        fuzz::require(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F, "no control character");
    return 0;
}
