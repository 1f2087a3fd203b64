#include "Failure.h"
#include "Files.h"
#include "LibrarySnapshot.h"
#include "ReleaseSettings.h"
#include "RemoveOnExit.h"
#include "Runtime.h"
#include "Say.h"
#include "Uuid.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>

namespace hollisk {

namespace {

namespace fs = std::filesystem;

constexpr size_t commandLogs = 10;
constexpr std::uintmax_t sessionLogTail = 1 << 20;

// Every mention of the user's home folder written as "~": a report is meant to be sent.
std::string anonymized(std::string text, const fs::path& home) {
    const auto folder = home.string();
    if (folder.empty() || folder == "/") return text;
    for (size_t at = text.find(folder); at != std::string::npos; at = text.find(folder, at + 1))
        text.replace(at, folder.size(), "~");
    return text;
}

std::uintmax_t sizeOf(const fs::path& item) {
    std::error_code error;
    if (fs::is_symlink(fs::symlink_status(item, error))) return 0;
    if (!fs::is_directory(item, error)) {
        const auto size = fs::file_size(item, error);
        return error ? 0 : size;
    }
    std::uintmax_t total = 0;
    for (auto entry = fs::recursive_directory_iterator(
             item, fs::directory_options::skip_permission_denied, error);
         !error && entry != fs::recursive_directory_iterator(); entry.increment(error)) {
        std::error_code inner;
        if (entry->is_regular_file(inner) && !entry->is_symlink(inner)) total += entry->file_size(inner);
    }
    return total;
}

// The end of a log, or nothing when it cannot be read.
std::string tail(const fs::path& file, std::uintmax_t bytes) {
    try {
        return readFileTail(file, bytes);
    } catch (const std::exception&) {
        return {};
    }
}

void write(const fs::path& file, const std::string& text) {
    std::ofstream stream(file, std::ios::binary);
    stream << text;
    if (!stream) throw fileError("Could not write the file", file, EIO);
}

std::string timestamp(const char* format) {
    const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[64];
    std::strftime(text, sizeof text, format, &local);
    return text;
}

} // namespace

void Runtime::report() const {
    say("Collecting a report of this game's setup…");
    const auto staging = root_ / ("report-staging-" + makeUUID());
    const RemoveOnExit removal(staging);
    const auto name = "Vantry Report " + timestamp("%Y-%m-%d %H.%M.%S");
    const auto folder = staging / name;
    make(folder / "logs");
    const auto clean = [&](std::string text) { return anonymized(std::move(text), host_.home); };

    // The newest command logs from before this report (its own check adds some), and later the
    // end of Steam's session log: nothing else of the data folder, so Steam's own files (its
    // config, "ssfn" files, userdata) never leave it.
    std::vector<fs::directory_entry> logs;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(this->logs(), error))
        if (std::error_code kind; entry.path().filename().string().starts_with("command-") &&
                                  entry.is_regular_file(kind))
            logs.push_back(entry);
    std::ranges::sort(logs, [](const auto& a, const auto& b) {
        std::error_code ignored;
        return a.last_write_time(ignored) > b.last_write_time(ignored);
    });
    if (logs.size() > commandLogs) logs.resize(commandLogs);

    // What a check says, or where it stops: the report is for when things are broken.
    std::string checked;
    {
        const SayCapture capture(checked);
        try {
            check();
        } catch (const std::exception& error) {
            checked += std::string("ERROR: ") + error.what() + "\n";
        }
    }

    const auto snapshot = LibrarySnapshot::inspect(*this);
    std::string selection = "none";
    try {
        selection = readFile(engineSelectionFile(), 64 * 1024);
    } catch (const std::exception&) {
    }
    std::string listing;
    std::vector<fs::path> items;
    for (const auto& entry : fs::directory_iterator(root_, error))
        if (entry.path() != staging) items.push_back(entry.path());
    std::ranges::sort(items);
    for (const auto& item : items)
        listing += item.filename().string() + (fs::is_directory(fs::symlink_status(item)) ? "/" : "") +
                   "  " + std::to_string(sizeOf(item)) + " bytes\n";

    std::string summary = "Vantry " + std::string(release::version) + "\n";
#ifdef __APPLE__
    summary += "macOS " + host_.osVersion + "\n";
#else
    summary += "Linux " + host_.osVersion + "\n";
#endif
    summary += "Game: " + profile_.title + " (" + profile_.id + ")\n";
    summary += "Data folder: " + root_.string() + "\n";
    summary += "Engine selection: " + selection + "\n";
    summary += "Stage: " + std::string(rawValue(snapshot.stage));
    if (snapshot.download) summary += ", download " + std::to_string(*snapshot.download);
    summary += "\n\nCheck:\n" + checked + "\nData folder's top level:\n" + listing;
    write(folder / "summary.txt", clean(summary));

    for (const auto& log : logs)
        write(folder / "logs" / log.path().filename(), clean(tail(log.path(), sessionLogTail)));
    if (exists(this->logs() / "steam-session.log"))
        write(folder / "logs/steam-session.log",
              clean(tail(this->logs() / "steam-session.log", sessionLogTail)));

    // In the user's Downloads folder, as a zip archive, or tar.gz where zip is not at hand.
    const auto downloads = host_.home / "Downloads";
    make(downloads);
    const bool zip = exists("/usr/bin/zip");
    const auto archive = downloads / (name + (zip ? ".zip" : ".tar.gz"));
    if (zip)
        run("/bin/sh", {"-c", "cd \"$1\" && exec /usr/bin/zip -q -r \"$2\" \"$3\"", "sh",
                        staging.string(), archive.string(), name});
    else
        run("/usr/bin/tar", {"-czf", archive.string(), "-C", staging.string(), name});
    say("The report is in " + archive.string());
}

} // namespace hollisk
