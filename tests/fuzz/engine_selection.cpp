// "engine-selection.json": a bad selection is never an error, only the default engine.
#include "Core/EngineManifest.h"
#include "Core/EngineSelection.h"
#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (const auto selection = hollisk::EngineSelection::decode(fuzz::text(data, size))) {
        // What the runtime does with it: only a safe name becomes a folder.
        if (hollisk::EngineManifest::safeComponent(selection->current))
            fuzz::require(selection->current.find('/') == std::string::npos, "one folder name");
    }
    return 0;
}
