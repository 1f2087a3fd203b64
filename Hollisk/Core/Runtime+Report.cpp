#include "Base/FileDescriptor.h"
#include "Base/FullTransfer.h"
#include "Base/RemoveOnExit.h"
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
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hollisk {

namespace {

namespace fs = std::filesystem;

constexpr size_t commandLogs = 10;
constexpr size_t logTail = 1 << 20;
constexpr size_t selectionLimit = 64 * 1024;

// What an item that is no regular file is, for the summary.
std::string kindOf(mode_t mode) {
    if (S_ISLNK(mode)) return "a link";
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

// Opens a regular file inside `folder` for reading, never through a link (O_NOFOLLOW) and
// never waiting on a pipe; the opened descriptor itself must be a regular file of one name, so
// nothing swapped in after a look at the name gets read. Returns the descriptor, or why not
// (nothing when there is no such file).
FileDescriptor openPlainFile(int folder, const std::string& name, std::string& why) {
    FileDescriptor fd(
        ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat status {};
    if (!fd && errno == ENOENT) {
        why.clear();
    } else if (!fd) {
        // A link refuses as ELOOP (Linux, macOS) or EMLINK (FreeBSD).
        const bool link = ::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
                          S_ISLNK(status.st_mode);
        why = link ? "a link" : std::strerror(errno);
    } else if (::fstat(fd.get(), &status) != 0) {
        why = std::strerror(errno);
        fd.reset();
    } else if (!S_ISREG(status.st_mode)) {
        why = kindOf(status.st_mode);
        fd.reset();
    } else if (status.st_nlink != 1) {
        // Logs are made afresh, with one name: another name is another file's, a key's say.
        why = "a file with another name elsewhere (a hard link)";
        fd.reset();
    }
    return fd;
}

// The last `bytes` bytes of an open file, or why they could not be read.
std::optional<std::string> readTail(int fd, size_t bytes, std::string& why) {
    const off_t size = ::lseek(fd, 0, SEEK_END);
    const off_t start = size > off_t(bytes) ? size - off_t(bytes) : 0;
    if (size < 0 || ::lseek(fd, start, SEEK_SET) < 0) {
        why = std::strerror(errno);
        return std::nullopt;
    }
    std::string content(static_cast<size_t>(size - start), '\0');
    const ssize_t count = readFully(fd, content.data(), content.size());
    if (count < 0) {
        why = std::strerror(errno);
        return std::nullopt;
    }
    content.resize(static_cast<size_t>(count)); // shorter when the file was cut meanwhile
    return content;
}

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

// A log the report takes, read before anything else happens.
struct Log {
    std::string name;
    std::string content;
};

// What the report reads of the data folder: never a link, never anything but a regular file,
// and a note for everything it could not read.
struct DataFolderReading {
    std::vector<Log> commandLogs;    // the newest first
    std::optional<Log> steamSession; // its last megabyte
    std::string engineSelection = "none";
    std::vector<SteamObservation> steamSessions; // what the watch saw, oldest first
    std::vector<std::string> notRead;            // "<item>: <why>"
};

DataFolderReading readDataFolder(const fs::path& root) {
    DataFolderReading reading;
    const FileDescriptor folder(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder) {
        reading.notRead.push_back("the data folder: " + std::string(std::strerror(errno)));
        return reading;
    }

    std::string why;
    if (const auto fd = openPlainFile(folder.get(), "engine-selection.json", why)) {
        if (auto text = readTail(fd.get(), selectionLimit + 1, why);
            text && text->size() <= selectionLimit)
            reading.engineSelection = *text;
        else
            reading.notRead.push_back("engine-selection.json: " +
                                      (text ? "larger than 64 KB" : why));
    } else if (!why.empty()) {
        reading.engineSelection = "not read";
        reading.notRead.push_back("engine-selection.json: " + why);
    }
    why.clear();
    // Only signals and times are kept there; a damaged entry is left out, never a failure.
    if (const auto fd = openPlainFile(folder.get(), "steam-watch.json", why)) {
        if (auto text = readTail(fd.get(), selectionLimit + 1, why);
            text && text->size() <= selectionLimit)
            reading.steamSessions = parseObservations(*text);
        else
            reading.notRead.push_back("steam-watch.json: " + (text ? "larger than 64 KB" : why));
    } else if (!why.empty()) {
        reading.notRead.push_back("steam-watch.json: " + why);
    }

    const FileDescriptor logs(
        ::openat(folder.get(), "logs", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!logs) {
        struct stat status {};
        if (errno == ENOENT) return reading; // no command has run a program here yet
        const int error = errno;
        const bool stated = ::fstatat(folder.get(), "logs", &status, AT_SYMLINK_NOFOLLOW) == 0;
        reading.notRead.push_back(
            "logs: " + (!stated || S_ISDIR(status.st_mode) ? std::string(std::strerror(error))
                        : S_ISREG(status.st_mode)          ? std::string("a file, not a folder")
                                                           : kindOf(status.st_mode)));
        return reading;
    }
    const int copy = ::dup(logs.get()); // the listing closes its own descriptor
    DIR* listing = copy < 0 ? nullptr : ::fdopendir(copy);
    if (!listing) {
        reading.notRead.push_back("logs: " + std::string(std::strerror(errno)));
        if (copy >= 0) ::close(copy);
        return reading;
    }
    struct Candidate {
        std::string name;
        fs::file_time_type written;
    };
    std::vector<Candidate> candidates;
    bool steamSession = false;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        const bool commandLog = name.starts_with("command-") && name.ends_with(".log");
        if (!commandLog && name != "steam-session.log") continue;
        struct stat status {};
        if (::fstatat(logs.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(status.st_mode)) {
            reading.notRead.push_back("logs/" + name + ": " + kindOf(status.st_mode));
        } else if (commandLog) {
            std::error_code error;
            candidates.push_back({name, fs::last_write_time(root / "logs" / name, error)});
        } else {
            steamSession = true;
        }
    }
    ::closedir(listing);

    std::ranges::sort(candidates, [](const auto& a, const auto& b) {
        return a.written != b.written ? a.written > b.written : a.name > b.name;
    });
    const auto take = [&](const std::string& name) -> std::optional<Log> {
        std::string failure;
        if (const auto fd = openPlainFile(logs.get(), name, failure))
            if (auto text = readTail(fd.get(), logTail + 1, failure)) {
                // A cut log starts at a whole line: a path cut in half would pass unredacted.
                if (text->size() > logTail) {
                    const auto newline = text->find('\n');
                    text->erase(0, newline == std::string::npos ? text->size() : newline + 1);
                }
                return Log{name, std::move(*text)};
            }
        reading.notRead.push_back("logs/" + name + ": " +
                                  (failure.empty() ? "removed while the report read it" : failure));
        return std::nullopt;
    };
    for (const auto& candidate : candidates) {
        if (reading.commandLogs.size() == commandLogs) break;
        if (auto log = take(candidate.name)) reading.commandLogs.push_back(std::move(*log));
    }
    if (steamSession) reading.steamSession = take("steam-session.log");
    std::ranges::sort(reading.notRead);
    return reading;
}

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
    make(folder / "logs");
    const auto clean = [&](const std::string& text) { return redactHome(text, host_.home); };
    // What the report itself runs (the check's probes, the archiver) logs here, not among the
    // data folder's logs, which stay the earlier commands' own.
    const auto ownLogs = staging / "own-logs";
    const Runtime reporting = loggingTo(ownLogs);

    std::string summary;
    {
        // Lease first, then the operation lock, as every command takes them. Held, nothing
        // changes the data folder while it is read; not to be had, it is read all the same.
        const LockAttempt lease(host_.updateLeaseFile());
        const LockAttempt operation(root_ / "operation.lock");
        // The command logs, Steam's session log and the engine selection, never any other file
        // of the data folder, so Steam's own files (its config, "ssfn" files, userdata) never
        // leave it.
        const auto reading = readDataFolder(root_);

        // What a check says, or where it stops: the report is for when things are broken.
        std::string checked;
        {
            const SayCapture capture(checked);
            try {
                reporting.check();
            } catch (const std::exception& error) {
                checked += std::string("ERROR: ") + error.what() + "\n";
            }
        }
        std::string stage;
        try {
            const auto snapshot = LibrarySnapshot::inspect(*this);
            stage = rawValue(snapshot.stage);
            if (snapshot.download) stage += ", download " + std::to_string(*snapshot.download);
        } catch (const std::exception& error) {
            stage = std::string("unknown (") + error.what() + ")";
        }

        summary = "Vantry " + std::string(release::version) + "\n";
#ifdef __APPLE__
        summary += "macOS " + host_.osVersion + "\n";
#else
        summary += "Linux " + host_.osVersion + "\n";
#endif
        summary += "Game: " + profile_.title + " (" + profile_.id + ")\n";
        summary += "Data folder: " + root_.string() + "\n";
        summary += "Operation lock: " + operation.state() + "\n";
        // Only worth a line when an application update holds it, or it is broken.
        if (!lease.taken() && !lease.missing()) summary += "Update lock: " + lease.state() + "\n";
        summary += "Engine selection: " + reading.engineSelection + "\n";
        summary += "Stage: " + stage + "\n";
        if (!reading.steamSessions.empty()) {
            summary += "Steam sessions watched:\n";
            for (const auto& session : reading.steamSessions)
                summary += "  " + describe(session) + "\n";
        }
        summary += "\nCheck:\n" + checked + "\nData folder's top level:\n" + topLevel(root_);
        if (!reading.notRead.empty()) {
            summary += "\nNot read:\n";
            for (const auto& item : reading.notRead)
                summary += item + "\n";
        }
        for (const auto& log : reading.commandLogs)
            write(folder / "logs" / log.name, clean(log.content));
        if (reading.steamSession)
            write(folder / "logs/steam-session.log", clean(reading.steamSession->content));
    }
    write(folder / "summary.txt", clean(summary));

    // In the user's Downloads folder, as a zip archive, or tar.gz where zip is not at hand.
    const auto downloads = host_.home / "Downloads";
    make(downloads);
    const bool zip = exists("/usr/bin/zip");
    const std::string extension = zip ? ".zip" : ".tar.gz";
    // Never into an earlier report of the same second (zip would add to it); the folder inside
    // bears the archive's name, so the two never unpack into one another either.
    auto archived = name;
    for (int number = 2; fs::exists(fs::symlink_status(downloads / (archived + extension)));
         ++number)
        archived = name + " " + std::to_string(number);
    if (archived != name) fs::rename(folder, staging / archived);
    const auto archive = downloads / (archived + extension);
    if (zip)
        reporting.run("/bin/sh", {"-c", "cd \"$1\" && exec /usr/bin/zip -q -r \"$2\" \"$3\"", "sh",
                                  staging.string(), archive.string(), archived});
    else
        reporting.run("/usr/bin/tar", {"-czf", archive.string(), "-C", staging.string(), archived});
    say("The report is in " + archive.string());
}

} // namespace hollisk
