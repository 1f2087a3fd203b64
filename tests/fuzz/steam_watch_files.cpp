// What the watch saw of Steam's sessions, kept in the data folder: the file may be damaged or
// written by someone else; read, it gives only what could have been written.
#include "Core/SteamObservations.h"
#include "Core/SteamRemedy.h"
#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto text = fuzz::text(data, size);
    const auto observations = hollisk::parseObservations(text);
    fuzz::require(observations.size() <= 8, "at most the last eight sessions");
    for (const auto& observation : observations) {
        fuzz::require(observation.started >= 0, "a start after 1970");
        fuzz::require(observation.remedy.empty() || hollisk::remedyNamed(observation.remedy),
                      "a remedy of the table");
        fuzz::require(observation.seen.size() <= 64, "at most 64 signals");
        // Only known words reach the report: nothing of the file's own text beyond them.
        const auto line = hollisk::describe(observation);
        fuzz::require(line.size() < 4096, "a line of known words");
    }
    return 0;
}
