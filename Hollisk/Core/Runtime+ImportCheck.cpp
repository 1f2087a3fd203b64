#include "Base/FileDescriptor.h"
#include "Core/DataFolderNames.h"
#include "Core/Files.h"
#include "Core/ImportCheck.h"
#include "Core/Log.h"
#include "Core/Runtime.h"
#include "Core/Uuid.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

namespace hollisk {

namespace {

namespace fs = std::filesystem;

// More DLLs than a game folder holds; past it the rest go unchecked.
constexpr std::size_t maxFolderDlls = 4096;

// Which build a result is for: the executable as it is on disk, and the engine it runs on.
nlohmann::json buildKey(const fs::path& executable, const fs::path& engine) {
    // The file clock in nanoseconds: struct stat names its times differently on each system.
    const auto modified = std::chrono::duration_cast<std::chrono::nanoseconds>(
                              fs::last_write_time(executable).time_since_epoch())
                              .count();
    return {{"size", std::int64_t(fs::file_size(executable))},
            {"modified", std::int64_t(modified)},
            {"engine", engine.filename().string()}};
}

std::vector<fs::path> programsOf(const fs::path& executable) {
    std::vector<fs::path> programs = {executable};
    std::error_code error;
    for (auto entry = fs::directory_iterator(executable.parent_path(), error);
         !error && entry != fs::directory_iterator(); entry.increment(error)) {
        auto extension = entry->path().extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        std::error_code inner;
        if (extension == ".dll" && entry->is_regular_file(inner)) programs.push_back(entry->path());
        if (programs.size() > maxFolderDlls) break;
    }
    std::sort(programs.begin() + 1, programs.end());
    return programs;
}

nlohmann::json encode(const ImportFindings& findings) {
    return {{"missing", findings.missing},
            {"missingDelayed", findings.missingDelayed},
            {"absentLibraries", findings.absentLibraries},
            {"unreadable", findings.unreadable}};
}

// A window's refresh and a command may both store a result: each writes its own temporary file
// and renames it into place, so neither cuts into the other's.
void store(const fs::path& file, const std::string& content) {
    const auto temporary =
        file.parent_path() / ("." + file.filename().string() + "-" + makeUUID() + ".tmp");
    {
        FileDescriptor fd(
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644));
        if (!fd) throw fileError("Could not write the file", temporary, errno);
        const bool written = ::write(fd.get(), content.data(), content.size()) ==
                                 static_cast<ssize_t>(content.size()) &&
                             ::fsync(fd.get()) == 0;
        if (!written || ::rename(temporary.c_str(), file.c_str()) != 0) {
            const int error = errno;
            ::unlink(temporary.c_str());
            throw fileError("Could not write the file", file, error);
        }
    }
}

} // namespace

std::optional<ImportFindings> Runtime::knownImports() const {
    const auto file = root_ / names::importCheck;
    try {
        // The report reads through this too, and never through a link.
        if (fs::is_symlink(fs::symlink_status(file))) throw fileError("Not read", file, ELOOP);
        const auto stored = nlohmann::json::parse(readFile(file, 1 << 20));
        if (stored.at("build") != buildKey(game(), engine())) return std::nullopt;
        ImportFindings findings;
        stored.at("missing").get_to(findings.missing);
        stored.at("missingDelayed").get_to(findings.missingDelayed);
        stored.at("absentLibraries").get_to(findings.absentLibraries);
        stored.at("unreadable").get_to(findings.unreadable);
        return findings;
    } catch (const fs::filesystem_error& error) {
        if (error.code() != std::errc::no_such_file_or_directory)
            logFailure(LogCategory::files, error.what());
    } catch (const std::exception& error) {
        // Damaged or of another shape: the check runs again.
        logFailure(LogCategory::files, file.string() + ": " + error.what());
    }
    return std::nullopt;
}

ImportFindings Runtime::checkImports() const {
    if (auto known = knownImports()) return *known;
    const auto key = buildKey(game(), engine());
    const auto engineDlls = engine() / "lib/wine";
    const auto folder = game().parent_path();
    const DllFolders folders{
        {folder, renderer() / "wine/x86_64-windows", engineDlls / "x86_64-windows"},
        engineDlls / "x86_64-windows/apisetschema.dll",
        {folder, renderer() / "wine/i386-windows", engineDlls / "i386-windows"},
        engineDlls / "i386-windows/apisetschema.dll"};
    const auto findings = hollisk::checkImports(programsOf(game()), folders);
    // The report's runtime (loggingTo) leaves nothing in the data folder.
    if (logs_) return findings;
    auto content = encode(findings);
    content["build"] = key;
    try {
        store(root_ / names::importCheck, content.dump(1));
    } catch (const std::exception& error) {
        // Only costs a second check next time.
        logFailure(LogCategory::files, error.what());
    }
    return findings;
}

std::optional<std::string> Runtime::importWarning() const {
    return hollisk::importWarning(checkImports(), profile_.title);
}

} // namespace hollisk
