// Prints the cost of the import check a new game build gets before its first launch: a game
// folder of one 150 MB executable and 40 DLLs checked against the real engine, against one
// digest of the same files; and the check over every DLL of the engine itself.
// Usage: import_bench <engine's lib/wine/x86_64-windows> <a small game executable>
#include "Core/Digest.h"
#include "Core/Files.h"
#include "Core/ImportCheck.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace hollisk;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The executable's tables, then data up to 150 MB that the check never needs to read.
void writeLargeExecutable(const fs::path& small, const fs::path& to) {
    std::string block(1 << 20, '\0');
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<char>((i * 2654435761u) >> 13);
    std::ofstream out(to, std::ios::binary);
    const auto head = readFile(small);
    out << head;
    for (std::uint64_t written = head.size(); written < 150ull << 20; written += block.size())
        out.write(block.data(), static_cast<std::streamsize>(block.size()));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: import_bench ENGINE_DLL_FOLDER GAME_EXE\n");
        return 2;
    }
    const fs::path engine = argv[1];
    const fs::path game = fs::temp_directory_path() / "vantry-import-bench";
    fs::remove_all(game);
    fs::create_directories(game);

    // The 40 largest DLLs of the engine stand in for the game's own, under names of their own.
    std::vector<fs::path> engineFiles;
    for (const auto& entry : fs::directory_iterator(engine))
        if (entry.path().extension() == ".dll") engineFiles.push_back(entry.path());
    std::sort(engineFiles.begin(), engineFiles.end(),
              [](const auto& a, const auto& b) { return fs::file_size(a) > fs::file_size(b); });
    std::vector<fs::path> programs = {game / "Game.exe"};
    writeLargeExecutable(argv[2], programs[0]);
    for (std::size_t i = 0; i < 40 && i < engineFiles.size(); ++i) {
        programs.push_back(game / ("game-part-" + std::to_string(i) + ".dll"));
        fs::copy_file(engineFiles[i], programs.back());
    }
    std::uintmax_t bytes = 0;
    for (const auto& program : programs)
        bytes += fs::file_size(program);

    const DllFolders folders{{game, engine}, engine / "apisetschema.dll", {}, {}};
    std::vector<double> checks;
    std::size_t missing = 0;
    for (int run = 0; run < 5; ++run) {
        const auto start = Clock::now();
        missing = checkImports(programs, folders).missing.size();
        checks.push_back(secondsSince(start));
    }
    const double first = checks.front();
    std::sort(checks.begin(), checks.end());
    const auto digestStart = Clock::now();
    for (const auto& program : programs)
        digest(program);
    const double digestTime = secondsSince(digestStart);
    std::printf("import check of a game folder (150 MB executable, %zu DLLs, %.0f MB in all, %zu "
                "missing): median %.3f s, first %.3f s (goal < 0.5 s); one digest of the same "
                "files %.3f s (goal: the check under it)\n",
                programs.size() - 1, double(bytes) / 1e6, missing, checks[checks.size() / 2], first,
                digestTime);

    std::vector<fs::path> everything;
    for (const auto& entry : fs::directory_iterator(engine))
        if (entry.is_regular_file()) everything.push_back(entry.path());
    const auto sweepStart = Clock::now();
    const auto sweep = checkImports(everything, folders);
    std::printf("import check over the engine's own %zu files: %.3f s, %zu missing, %zu "
                "delay-loaded missing, %zu DLLs absent\n",
                everything.size(), secondsSince(sweepStart), sweep.missing.size(),
                sweep.missingDelayed.size(), sweep.absentLibraries.size());
    fs::remove_all(game);
    return 0;
}
