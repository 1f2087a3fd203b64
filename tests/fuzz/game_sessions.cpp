// The game's last sessions, kept in the data folder: the file may be damaged or written by
// someone else; read, it gives only what could have been written, and its evidence folder is
// never more than a plain name.
#include "Core/GameSessions.h"
#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto sessions = hollisk::parseGameSessions(fuzz::text(data, size));
    fuzz::require(sessions.size() <= hollisk::keptGameSessions, "at most the kept sessions");
    for (size_t i = 0; i < sessions.size(); ++i) {
        const auto& session = sessions[i];
        fuzz::require(session.start >= 0, "a start after 1970");
        fuzz::require(!session.end || *session.end >= session.start, "an end after the start");
        fuzz::require(i == 0 || sessions[i - 1].start < session.start, "oldest first, one a start");
        fuzz::require(session.evidence.empty() || hollisk::isEvidenceFolderName(session.evidence),
                      "an evidence folder's name, never a path");
        fuzz::require(session.evidence.find('/') == std::string::npos, "no path separator");
        fuzz::require(session.lastStep.size() <= 200, "a short step");
        for (const char c : session.lastStep)
            fuzz::require(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f,
                          "no control character in the step");
    }
    return 0;
}
