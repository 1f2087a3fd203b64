#include "Core/DownloadProgressFile.h"

#include "Base/FileDescriptor.h"
#include "Core/Files.h"
#include "Core/Split.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fcntl.h>
#include <unistd.h>

namespace hollisk {

namespace {

// The length the last response announced ("Content-Length", after any redirect), or 0.
std::uintmax_t announcedLength(const std::filesystem::path& headers) {
    std::string text;
    try {
        text = readFile(headers, 64 * 1024);
    } catch (const std::exception&) {
        // Not logged: read four times a second, and missing until curl has the headers.
        return 0;
    }
    std::uintmax_t length = 0;
    for (auto line : split(text, '\n')) {
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.starts_with("HTTP/")) length = 0; // a new response
        constexpr std::string_view name = "content-length:";
        if (line.size() <= name.size() ||
            !std::equal(name.begin(), name.end(), line.begin(), [](char a, char b) {
                return a == std::tolower(static_cast<unsigned char>(b));
            }))
            continue;
        auto value = line.substr(name.size());
        while (value.starts_with(' '))
            value.remove_prefix(1);
        std::uintmax_t parsed = 0;
        const auto [end, error] =
            std::from_chars(value.data(), value.data() + value.size(), parsed);
        if (error == std::errc() && end == value.data() + value.size()) length = parsed;
    }
    return length;
}

// Replaces the progress file in one step, without flushing to disk: it only lives while the
// download does.
void writeProgress(const std::filesystem::path& file, std::uintmax_t received,
                   std::uintmax_t total) {
    auto temporary = file;
    temporary += ".tmp"; // removed with the download's other side files
    FileDescriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!fd) return;
    const auto line = std::to_string(received) + " " + std::to_string(total) + "\n";
    if (::write(fd.get(), line.data(), line.size()) != static_cast<ssize_t>(line.size())) return;
    fd.reset();
    ::rename(temporary.c_str(), file.c_str());
}

} // namespace

void writeDownloadProgress(const std::filesystem::path& partial,
                           const std::filesystem::path& headers,
                           const std::filesystem::path& progress) {
    std::error_code error;
    const auto received = std::filesystem::file_size(partial, error);
    writeProgress(progress, error ? 0 : received, announcedLength(headers));
}

} // namespace hollisk
