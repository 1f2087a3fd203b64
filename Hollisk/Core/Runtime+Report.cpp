#include "Base/FileDescriptor.h"
#include "Base/RemoveOnExit.h"
#include "Core/DataFolderReading.h"
#include "Core/Failure.h"
#include "Core/Files.h"
#include "Core/HomeRedaction.h"
#include "Core/LibrarySnapshot.h"
#include "Core/ReleaseSettings.h"
#include "Core/Runtime.h"
#include "Core/Say.h"
#include "Core/SteamObservations.h"
#include "Core/Uuid.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hollisk {

namespace {

namespace fs = std::filesystem;

// A lock of another process's taken in shared mode when it is free, never created and never
// waited for: the report only reads, and reads anyway when the lock is held or unusable.
class LockAttempt {
  public:
    explicit LockAttempt(const fs::path& file) {
        fd_ = FileDescriptor(
            ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat status {};
        if (!fd_) {
            missing_ = errno == ENOENT;
            state_ = missing_ ? "none (no command has taken it yet)"
                              : std::string("could not be opened: ") + std::strerror(errno);
        } else if (::fstat(fd_.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
            state_ = "could not be opened: not a regular file";
            fd_.reset();
        } else if (::flock(fd_.get(), LOCK_SH | LOCK_NB) == 0) {
            state_ = "taken";
        } else if (errno == EWOULDBLOCK) {
            state_ = "held by another process";
            fd_.reset();
        } else {
            state_ = std::string("could not be taken: ") + std::strerror(errno);
            fd_.reset();
        }
    }
    bool taken() const { return static_cast<bool>(fd_); }
    bool missing() const { return missing_; }
    const std::string& state() const { return state_; }

  private:
    FileDescriptor fd_; // closing it releases the lock
    bool missing_ = false;
    std::string state_;
};

std::uintmax_t sizeOf(const fs::path& item) {
    std::error_code error;
    const auto status = fs::symlink_status(item, error);
    if (error || fs::is_symlink(status)) return 0;
    if (!fs::is_directory(status)) {
        const auto size = fs::file_size(item, error);
        return error ? 0 : size;
    }
    std::uintmax_t total = 0;
    for (auto entry = fs::recursive_directory_iterator(
             item, fs::directory_options::skip_permission_denied, error);
         !error && entry != fs::recursive_directory_iterator(); entry.increment(error)) {
        std::error_code inner;
        if (entry->is_regular_file(inner) && !entry->is_symlink(inner))
            total += entry->file_size(inner);
    }
    return total;
}

// The data folder's top level: names, kinds and sizes, nothing of any file's content.
std::string topLevel(const fs::path& root) {
    std::vector<fs::path> items;
    std::error_code error;
    for (auto entry = fs::directory_iterator(root, error);
         !error && entry != fs::directory_iterator(); entry.increment(error))
        items.push_back(entry->path());
    std::ranges::sort(items);
    std::string listing;
    for (const auto& item : items) {
        std::error_code ignored;
        const auto status = fs::symlink_status(item, ignored);
        listing += item.filename().string() + (fs::is_directory(status) ? "/" : "") +
                   (fs::is_symlink(status) ? " (a link)" : "") + "  " +
                   std::to_string(sizeOf(item)) + " bytes\n";
    }
    return listing;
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

// A fresh folder of this user's alone in the user's temporary folder: the data folder may be
// read-only or full, which is just when a report is wanted.
fs::path temporaryFolder() {
    std::error_code error;
    auto base = fs::temp_directory_path(error);
    if (error) base = "/tmp";
    const auto folder = base / ("vantry-report-" + makeUUID());
    if (::mkdir(folder.c_str(), 0700) != 0)
        throw fileError("Could not create the folder", folder, errno);
    return folder;
}

// What a check says, or where it stops: the report is for when things are broken.
std::string checkOutput(const Runtime& reporting) {
    std::string checked;
    const SayCapture capture(checked);
    try {
        reporting.check();
    } catch (const std::exception& error) {
        checked += std::string("ERROR: ") + error.what() + "\n";
    }
    return checked;
}

std::string stageOf(const Runtime& runtime) {
    try {
        const auto snapshot = LibrarySnapshot::inspect(runtime);
        auto stage = std::string(rawValue(snapshot.stage));
        if (snapshot.download) stage += ", download " + std::to_string(*snapshot.download);
        return stage;
    } catch (const std::exception& error) {
        return std::string("unknown (") + error.what() + ")";
    }
}

struct Locks {
    const LockAttempt& lease;
    const LockAttempt& operation;
};

std::string summaryOf(const Runtime& runtime, const Locks& locks, const DataFolderReading& reading,
                      const std::string& checked) {
#ifdef __APPLE__
    const std::string system = "macOS ";
#else
    const std::string system = "Linux ";
#endif
    std::string summary =
        "Vantry " + std::string(release::version) + "\n" + system + runtime.host().osVersion + "\n";
    summary += "Game: " + runtime.profile().title + " (" + runtime.profile().id + ")\n";
    summary += "Data folder: " + runtime.root().string() + "\n";
    summary += "Operation lock: " + locks.operation.state() + "\n";
    // Only worth a line when an application update holds it, or it is broken.
    if (!locks.lease.taken() && !locks.lease.missing())
        summary += "Update lock: " + locks.lease.state() + "\n";
    summary += "Engine selection: " + reading.engineSelection + "\n";
    summary += "Stage: " + stageOf(runtime) + "\n";
    // The installed build's imports, as the last check of it found them.
    if (const auto imports = runtime.knownImports())
        summary += "Imports of the installed build:\n" + describeImports(*imports);
    if (!reading.steamSessions.empty()) {
        summary += "Steam sessions watched:\n";
        for (const auto& session : reading.steamSessions)
            summary += "  " + describe(session) + "\n";
    }
    summary += "\nCheck:\n" + checked + "\nData folder's top level:\n" + topLevel(runtime.root());
    if (!reading.notRead.empty()) {
        summary += "\nNot read:\n";
        for (const auto& item : reading.notRead)
            summary += item + "\n";
    }
    return summary;
}

// Packs the report's folder into the user's Downloads folder, as a zip archive, or tar.gz where
// zip is not at hand; returns the archive.
fs::path packIntoDownloads(const Runtime& reporting, const fs::path& staging,
                           const std::string& name) {
    const auto downloads = reporting.host().home / "Downloads";
    createFolderAndParents(downloads);
    const bool zip = Runtime::exists("/usr/bin/zip");
    const std::string extension = zip ? ".zip" : ".tar.gz";
    // Never into an earlier report of the same second (zip would add to it); the folder inside
    // bears the archive's name, so the two never unpack into one another either.
    auto archived = name;
    for (int number = 2; fs::exists(fs::symlink_status(downloads / (archived + extension)));
         ++number)
        archived = name + " " + std::to_string(number);
    if (archived != name) fs::rename(staging / name, staging / archived);
    const auto archive = downloads / (archived + extension);
    if (zip)
        reporting.run("/bin/sh", {"-c", "cd \"$1\" && exec /usr/bin/zip -q -r \"$2\" \"$3\"", "sh",
                                  staging.string(), archive.string(), archived});
    else
        reporting.run("/usr/bin/tar", {"-czf", archive.string(), "-C", staging.string(), archived});
    return archive;
}

} // namespace

Runtime Runtime::loggingTo(path folder) const {
    Runtime copy = *this;
    copy.logs_ = std::move(folder);
    return copy;
}

void Runtime::report() const {
    say("Collecting a report of this game's setup…");
    const auto staging = temporaryFolder();
    const RemoveOnExit removal(staging);
    const auto name = "Vantry Report " + timestamp("%Y-%m-%d %H.%M.%S");
    const auto folder = staging / name;
    createFolderAndParents(folder / names::logs);
    const auto clean = [&](const std::string& text) { return redactHome(text, host_.home); };
    // What the report itself runs (the check's probes, the archiver) logs here, not among the
    // data folder's logs, which stay the earlier commands' own.
    const Runtime reporting = loggingTo(staging / "own-logs");

    std::string summary;
    {
        // Lease first, then the operation lock, as every command takes them. Held, nothing
        // changes the data folder while it is read; not to be had, it is read all the same.
        const LockAttempt lease(host_.updateLeaseFile());
        const LockAttempt operation(root_ / names::operationLock);
        const auto reading = readDataFolder(root_);
        summary = summaryOf(*this, {lease, operation}, reading, checkOutput(reporting));
        for (const auto& log : reading.commandLogs)
            write(folder / names::logs / log.name, clean(log.content));
        if (reading.steamSession)
            write(folder / names::logs / names::steamSessionLog,
                  clean(reading.steamSession->content));
    }
    write(folder / "summary.txt", clean(summary));
    say("The report is in " + packIntoDownloads(reporting, staging, name).string());
}

} // namespace hollisk
