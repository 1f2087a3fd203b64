// "reset-journal.json": only what a reset writes is read, and what is read names nothing outside
// the data root's keep folder and the prefix, so no path built from it can lead elsewhere.
#include "Core/Failure.h"
#include "Core/ResetJournal.h"
#include "Core/Split.h"
#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using hollisk::ResetJournal;
    try {
        const auto journal = ResetJournal::decode(fuzz::text(data, size));
        fuzz::require(ResetJournal::keepName(journal.keep) &&
                          journal.keep.find('/') == std::string::npos,
                      "the keep folder is one name in the data root");
        for (const auto& item : journal.linked)
            fuzz::require(ResetJournal::linkable(item), "only folders a reset can keep");
        for (const auto& item : journal.all()) {
            fuzz::require(ResetJournal::keepable(item) || ResetJournal::linkable(item),
                          "only items a reset keeps");
            fuzz::require(item.starts_with("drive_c/"), "inside the prefix's drive");
            for (const auto piece : hollisk::split(item, '/'))
                fuzz::require(!piece.empty() && piece != "." && piece != "..",
                              "no way out of the prefix");
        }
        const auto written = journal.encode();
        fuzz::require(ResetJournal::decode(written).encode() == written, "read back the same");
    } catch (const hollisk::Failure&) {
        // Not a journal of ours: refused, and nothing is built from it.
    }
    return 0;
}
