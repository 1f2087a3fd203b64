// The reader of Windows images: any bytes give an image within the reader's bounds, or PeError.
#include "Core/PeImage.h"
#include "FuzzCheck.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using Limits = hollisk::PeImage::Limits;
    hollisk::PeImage image;
    try {
        // Any exception other than PeError leaves the function uncaught and ends the run as a
        // finding.
        image = hollisk::PeImage::parse(std::string(fuzz::text(data, size)));
    } catch (const hollisk::PeError&) {
        // A refused input is a normal result, and there is no parsed image to check.
        return 0;
    }
    fuzz::require(image.imports.size() <= Limits::libraries, "at most the bounded DLLs");
    for (const auto& library : image.imports) {
        fuzz::require(library.name.size() <= Limits::nameLength, "a bounded DLL name");
        fuzz::require(library.functions.size() <= Limits::importsPerLibrary,
                      "at most the bounded imports");
        // Equality requires exactly one of the two: an entry with both a name and an ordinal
        // fails, and so does one with neither.
        for (const auto& function : library.functions)
            fuzz::require(function.ordinal.has_value() == function.function.empty(),
                          "an import by name or by ordinal");
    }
    fuzz::require(image.exportsByOrdinal.size() <= Limits::exports, "at most the bounded exports");
    fuzz::require(image.exportsByName.size() <= Limits::exports, "at most the bounded names");
    return 0;
}
