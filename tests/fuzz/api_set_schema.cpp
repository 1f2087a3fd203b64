// Wine's API set table: any bytes give a table whose hosts are plain lower-case names, or PeError.
#include "Core/ApiSetSchema.h"
#include "Core/PeImage.h"
#include "FuzzCheck.h"

#include <cctype>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    hollisk::ApiSetSchema schema;
    try {
        schema = hollisk::ApiSetSchema::parse(fuzz::text(data, size));
    } catch (const hollisk::PeError&) {
        return 0;
    }
    for (const char* set : {"api-ms-win-core-synch-l1-2-0.dll", "ext-ms-win-none-l1-1-0.dll"})
        if (const auto host = schema.host(set))
            for (const char c : *host) {
                const auto code = static_cast<unsigned char>(c);
                fuzz::require(code > 0 && code < 0x80 && !std::isupper(code),
                              "a plain lower-case host");
            }
    return 0;
}
