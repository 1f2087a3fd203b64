// Steam's game-process log, decoded and read as the session tracking does.
#include "Core/GameProfile.h"
#include "Core/SessionTracking.h"
#include "Core/Utf8.h"
#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto text = std::string(fuzz::text(data, size));
    if (!hollisk::isValidUTF8(text)) text = hollisk::decodeReplacingInvalid(text);
    hollisk::hasTrackedGame(text, hollisk::GameProfile::aoeIV());
    return 0;
}
