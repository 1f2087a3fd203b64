// The licence reader: any RTF gives well-formed UTF-8 or nothing.
#include "Core/RtfReader.h"
#include "Core/Utf8.h"
#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (const auto html = hollisk::rtfToHTML(fuzz::text(data, size)))
        fuzz::require(hollisk::isValidUTF8(*html), "the text is well-formed UTF-8");
    return 0;
}
