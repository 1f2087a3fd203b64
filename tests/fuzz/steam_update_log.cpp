// Steam's update log, read as the window follows it: in pieces, each line judged by its numbers.
#include "Core/SteamUpdateLog.h"
#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto text = fuzz::text(data, size);
    hollisk::SteamUpdateLog whole, pieces;
    whole.feed(text);
    // The same bytes in pieces of 7 (as reads of a growing file cut them) say the same.
    for (size_t at = 0; at < text.size(); at += 7)
        pieces.feed(text.substr(at, 7));
    const auto a = whole.progress(), b = pieces.progress();
    fuzz::require(a.has_value() == b.has_value() && whole.done() == pieces.done() &&
                      whole.failed() == pieces.failed(),
                  "reading in pieces changes nothing");
    if (a) {
        fuzz::require(a->received == b->received && a->total == b->total, "same progress");
        fuzz::require(a->received <= a->total && a->total > 0, "progress within its total");
    }
    return 0;
}
