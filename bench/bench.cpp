// Prints figures for the goals of the command-line spine:
//   digest throughput against `openssl dgst -sha256` on the same 1 GiB file, and peak memory
//   against a minimal process; the added latency of Runtime::run over a bare posix_spawn and
//   waitpid; the start-up cost of `Hollisk --command <unknown>` against /usr/bin/true; the CPU
//   time of one refresh tick (inspect + isGameRunning) and what the watches over Steam and over
//   the game add to it, and the tick with the fuller manifest reading of a game update and the
//   build's cached digest;
//   and an engine switch-over on the real
//   engine against `cp -a` plus two `openssl dgst -sha256` passes over the same folder; the
//   time `prepare` adds to the Wine programs it runs (real engine, download in place); how long
//   `running()` takes on an idle prefix and under a live session of the real engine; and
//   Brevane's verification of a 1 GiB game against `openssl dgst -sha256`.
// Usage: vantry_bench <path to Hollisk>    (vantry_bench --digest FILE is its own child mode)
#include "Core/Digest.h"
#include "Core/DownloadProgressFile.h"
#include "Core/Files.h"
#include "Core/GameBuild.h"
#include "Core/GameFollowing.h"
#include "Core/LibrarySnapshot.h"
#include "Core/Runtime.h"
#include "Core/SessionTracking.h"
#include "Core/SteamRemedy.h"
#include "Core/SteamWatch.h"
#include "Core/TimeLimits.h"
#include "Platform/ProcessTable.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace hollisk;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

struct ChildResult {
    double seconds;
    long maxRSSKiB;
};

ChildResult runChild(const std::vector<std::string>& arguments, bool quiet = true) {
    std::vector<char*> argv;
    for (const auto& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet) {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    const auto start = Clock::now();
    pid_t pid;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot start " + arguments[0]);
    posix_spawn_file_actions_destroy(&actions);
    int status;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    return {std::chrono::duration<double>(Clock::now() - start).count(), usage.ru_maxrss};
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void digestBench(const fs::path& self, const fs::path& helpers, const fs::path& folder) {
    const auto prefix = folder / "bench-prefix";
    const auto file = prefix / "drive_c/Program Files (x86)/Steam/steamapps/common/"
                               "Age of Empires IV/RelicCardinal.exe";
    fs::create_directories(file.parent_path());
    {
        std::vector<char> block(1 << 20);
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<char>(i * 31 + 7);
        FILE* out = std::fopen(file.c_str(), "wb");
        for (int i = 0; i < 1024; ++i) {
            block[0] = static_cast<char>(i);
            std::fwrite(block.data(), 1, block.size(), out);
        }
        std::fclose(out);
    }
    std::vector<double> ours, theirs;
    long ourRSS = 0;
    for (int round = 0; round < 3; ++round) {
        auto mine = runChild({self.string(), "--digest", file.string()});
        ours.push_back(mine.seconds);
        ourRSS = std::max(ourRSS, mine.maxRSSKiB);
        theirs.push_back(runChild({"/usr/bin/openssl", "dgst", "-sha256", file.string()}).seconds);
    }
    const long minimalRSS = runChild({self.string(), "--digest", "/dev/null"}).maxRSSKiB;
    const double gib = 1.0;
    std::printf("digest 1 GiB: ours %.3f s (%.0f MiB/s), openssl %.3f s (%.0f MiB/s), "
                "throughput ratio %.3f (goal >= 0.95)\n",
                median(ours), 1024 * gib / median(ours), median(theirs),
                1024 * gib / median(theirs), median(theirs) / median(ours));
    std::printf("digest peak memory: %ld KiB, minimal process %ld KiB, added %ld KiB "
                "(goal <= 2048)\n",
                ourRSS, minimalRSS, ourRSS - minimalRSS);

    // Brevane hashes the whole game before it compares; an unmatched digest ends it with 78.
    setenv("WINEPREFIX", prefix.c_str(), 1);
    std::vector<double> bridge;
    for (int round = 0; round < 3; ++round)
        bridge.push_back(
            runChild({(helpers / "Brevane").string(), "--cooperative", "x", file.string()})
                .seconds);
    unsetenv("WINEPREFIX");
    std::printf("Brevane verification of 1 GiB: %.3f s, openssl %.3f s, throughput ratio %.3f "
                "(goal >= 0.95)\n",
                median(bridge), median(theirs), median(theirs) / median(bridge));
    fs::remove_all(prefix);
}

void runBench(const fs::path& folder) {
    Host host = Host::current();
    host.home = host.applicationSupport = folder;
    const Runtime runtime(folder / "root", folder, GameProfile::aoeIV(), host);
    std::vector<double> bare, ours;
    for (int i = 0; i < 200; ++i) {
        bare.push_back(runChild({"/usr/bin/true"}).seconds);
        const auto start = Clock::now();
        runtime.run("/usr/bin/true", {});
        ours.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    std::printf("run of /usr/bin/true: median %.3f ms, bare posix_spawn+waitpid %.3f ms, "
                "added %.3f ms (goal <= 3 ms)\n",
                median(ours) * 1e3, median(bare) * 1e3, (median(ours) - median(bare)) * 1e3);
}

void startupBench(const fs::path& hollisk, const fs::path& folder) {
    setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    std::vector<double> ours, truth;
    for (int i = 0; i < 100; ++i) {
        ours.push_back(runChild({hollisk.string(), "--command", "bench-unknown", "--data-root",
                                 (folder / "startup-root").string()})
                           .seconds);
        truth.push_back(runChild({"/usr/bin/true"}).seconds);
    }
    std::printf("Hollisk --command <unknown>: median %.2f ms, /usr/bin/true %.2f ms, "
                "added %.2f ms (goal: under 25 ms)\n",
                median(ours) * 1e3, median(truth) * 1e3, (median(ours) - median(truth)) * 1e3);
}

void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// Runs `work` with standard output sent to /dev/null (the operations print progress lines).
template <typename Work> void quietly(Work work) {
    std::fflush(stdout);
    const int saved = dup(1), devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 1);
    work();
    std::fflush(stdout);
    dup2(saved, 1);
    close(devnull);
    close(saved);
}

double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// What the watch over Steam adds to a refresh tick: one look (the session's processes, the new
// lines of Steam's update log, a line added each tick) and the read of the remembered remedy.
void steamWatchBench(const Runtime& runtime) {
    const auto logFile = steamUpdateLogFile(runtime);
    std::string earlier;
    while (earlier.size() < 1024 * 1024)
        earlier += "[2026-01-01 10:00:00] Downloading update (49,416 of 494,168 KB)...\n";
    write(logFile, earlier);
    write(runtime.remedyFile(), R"({"remedy":"browser-cache"})");
    SteamUpdateLog log(fs::file_size(logFile));
    SteamWatch watch;
    std::ofstream growing(logFile, std::ios::app);
    const int looks = 200;
    bool rightAnswers = true;
    const double start = cpuSeconds();
    for (int i = 0; i < looks; ++i) {
        growing << "[2026-01-01 10:00:01] Downloading update (" << i << " of 494,168 KB)...\n"
                << std::flush;
        const auto look = steamLook(sessionProcesses(runtime.root()), log, logFile, false,
                                    SteamLook::Clock::now());
        watch.look(look);
        rightAnswers =
            rightAnswers && look.newLines && look.updating && readRemedy(runtime.remedyFile()) == 0;
    }
    const double perLook = (cpuSeconds() - start) / looks;
    std::printf("Steam watch's look added to a refresh tick (processes, update log, remedy): "
                "%.3f ms CPU (goal < 1 ms)%s\n",
                perLook * 1e3, rightAnswers ? "" : " [WRONG ANSWER]");
}

// What the game's following adds to a refresh tick: one look with the processes the tick read
// already (the game among them), a line added to the game's log each tick behind 1 MiB written
// before, and twenty earlier sync error files beside it.
void gameFollowerBench(const fs::path& resources, const fs::path& folder) {
    const auto format = loadGameLogFormat(resources, "aoe4");
    if (!format) {
        std::printf("game follower's look: no game log format in %s\n", resources.c_str());
        return;
    }
    Host host = Host::current();
    host.home = host.applicationSupport = folder;
    const Runtime runtime(folder / "game-root", resources, GameProfile::aoeIV(), host);
    const auto logFile = runtime.prefix() / "drive_c/users/bench" / format->file;
    std::string earlier = "12:00:00.000 Log started\n";
    while (earlier.size() < 1024 * 1024)
        earlier += "12:00:01.000 Loading step: [Shaders] compiling 1234 of 5678\n";
    write(logFile, earlier);
    for (int i = 0; i < 20; ++i)
        write(logFile.parent_path() / ("SyncError_" + std::to_string(i) + ".txt"), "x");
    std::vector<SessionProcess> processes = sessionProcesses(runtime.root());
    processes.push_back({ProcessHandle(getpid()), "RelicCardinal.exe", false});
    auto following = GameFollowing::start(1, runtime, *format, Clock::now());
    std::ofstream growing(logFile, std::ios::app);
    const int looks = 200;
    bool rightAnswers = true;
    const double start = cpuSeconds();
    for (int i = 0; i < looks; ++i) {
        growing << "12:00:02.000 Loading step: [Step " << i << "]\n" << std::flush;
        following.look(runtime, processes, Clock::now());
        rightAnswers = rightAnswers && following.running() &&
                       following.log.step() == "Step " + std::to_string(i);
    }
    const double perLook = (cpuSeconds() - start) / looks;
    std::printf("game follower's look added to a refresh tick (its log, its state): %.3f ms CPU "
                "(goal < 0.5 ms)%s\n",
                perLook * 1e3, rightAnswers ? "" : " [WRONG ANSWER]");
}

void refreshTickBench(const fs::path& folder) {
    Host host = Host::current();
    host.home = host.applicationSupport = folder;
    const Runtime runtime(folder / "tick-root", folder, GameProfile::aoeIV(), host);
    write(runtime.root() / "runtime-ready", "runtime-v1\n");
    write(runtime.steam(), "");
    write(runtime.game(), "");
    write(runtime.steam().parent_path() / "steamapps/appmanifest_1466860.acf",
          "\"AppState\"\n{\n\t\"appid\"\t\t\"1466860\"\n\t\"StateFlags\"\t\t\"4\"\n"
          "\t\"BytesDownloaded\"\t\t\"100\"\n\t\"BytesToDownload\"\t\t\"100\"\n}\n");
    std::string log;
    while (log.size() < 128 * 1024)
        log += "[2026-01-01 10:00:00] AppID 228980 adding PID 77 as a tracked process x.exe\n";
    log += "[2026-01-01 10:00:01] AppID 1466860 adding PID 4242 \"RelicCardinal.exe\"\n";
    write(runtime.steam().parent_path() / "logs/gameprocess_log.txt", log);
    // A live process of the engine.
    fs::create_directories(runtime.engine() / "lib/wine");
    fs::copy_file("/usr/bin/sleep", runtime.engine() / "lib/wine/wine-preloader");
    const std::string sleeper = (runtime.engine() / "lib/wine/wine-preloader").string();
    char* argv[] = {const_cast<char*>(sleeper.c_str()), const_cast<char*>("60"), nullptr};
    pid_t pid;
    posix_spawn(&pid, sleeper.c_str(), nullptr, nullptr, argv, environ);

    const int ticks = 200;
    bool allRunning = true;
    const double start = cpuSeconds();
    for (int i = 0; i < ticks; ++i) {
        const auto snapshot = LibrarySnapshot::inspect(runtime);
        allRunning = allRunning && snapshot.stage == GameStage::ready && isGameRunning(runtime);
    }
    const double perTick = (cpuSeconds() - start) / ticks;
    steamWatchBench(runtime);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    std::printf("refresh tick (inspect + isGameRunning, 128 KiB log, %zu processes): %.3f ms CPU "
                "(goal <= 2 ms)%s\n",
                listProcesses(8192).size(), perTick * 1e3, allRunning ? "" : " [WRONG ANSWER]");
}

// A refresh tick on patch day: the whole manifest Steam writes while it applies an update
// (every update key, depots, user settings), read once, and the look at the build, whose digest
// of a 150 MB executable is computed at the first look only.
void gameUpdateTickBench(const fs::path& folder) {
    Host host = Host::current();
    host.home = host.applicationSupport = folder;
    auto profile = GameProfile::aoeIV();
    const Runtime runtime(folder / "update-root", folder, profile, host);
    write(runtime.root() / "runtime-ready", "runtime-v1\n");
    write(runtime.steam(), "");
    write(runtime.game(), "");
    {
        std::ofstream game(runtime.game(), std::ios::binary);
        const std::string block(1 << 20, 'x');
        for (int i = 0; i < 150; ++i)
            game << block;
    }
    std::string manifest =
        "\"AppState\"\n{\n\t\"appid\"\t\t\"1466860\"\n\t\"Universe\"\t\t\"1\"\n"
        "\t\"name\"\t\t\"Age of Empires IV: Anniversary Edition\"\n"
        "\t\"StateFlags\"\t\t\"2097158\"\n\t\"installdir\"\t\t\"Age of Empires IV\"\n"
        "\t\"LastUpdated\"\t\t\"1767225600\"\n\t\"SizeOnDisk\"\t\t\"38514130944\"\n"
        "\t\"buildid\"\t\t\"15046223\"\n\t\"TargetBuildID\"\t\t\"15290111\"\n"
        "\t\"UpdateResult\"\t\t\"0\"\n\t\"BytesToDownload\"\t\t\"3400000000\"\n"
        "\t\"BytesDownloaded\"\t\t\"3400000000\"\n\t\"BytesToStage\"\t\t\"9000000000\"\n"
        "\t\"BytesStaged\"\t\t\"4500000000\"\n\t\"InstalledDepots\"\n\t{\n";
    for (int depot = 0; depot < 12; ++depot)
        manifest += "\t\t\"14668" + std::to_string(61 + depot) +
                    "\"\n\t\t{\n\t\t\t\"manifest\"\t\t\"5120871239871234567\"\n"
                    "\t\t\t\"size\"\t\t\"3209510912\"\n\t\t}\n";
    manifest += "\t}\n\t\"UserConfig\"\n\t{\n\t\t\"language\"\t\t\"english\"\n\t}\n}\n";
    write(runtime.steam().parent_path() / "steamapps/appmanifest_1466860.acf", manifest);

    const double first = cpuSeconds();
    bool rightAnswers = BuildLook::of(runtime, true, false).unvalidated;
    const double firstLook = cpuSeconds() - first;
    const int ticks = 200;
    const double start = cpuSeconds();
    for (int i = 0; i < ticks; ++i) {
        const auto snapshot = LibrarySnapshot::inspect(runtime);
        // Steam still names what it downloaded: the stage stays `downloading` until it is done.
        rightAnswers = rightAnswers && snapshot.stage == GameStage::downloading &&
                       snapshot.update.state == GameUpdate::State::applying &&
                       BuildLook::of(runtime, true, false).unvalidated;
    }
    const double perTick = (cpuSeconds() - start) / ticks;
    std::printf("refresh tick on patch day (%zu-byte manifest with the update, the build's cached "
                "digest): %.3f ms CPU (goal < 2 ms); first look, digest of 150 MB: %.2f s CPU%s\n",
                manifest.size(), perTick * 1e3, firstLook, rightAnswers ? "" : " [WRONG ANSWER]");
}

void engineSwitchBench(const fs::path& resources, const fs::path& folder) {
    if (!fs::exists(resources / "engine-manifest.json")) {
        std::printf("engine switch-over: no engine payload in %s\n", resources.c_str());
        return;
    }
    Host host = Host::current();
    host.home = host.applicationSupport = folder;
    // Both sides flush the copy to disk: the switch does so before the selection names it. The
    // machine may be busy with other work: several rounds, each side's median and range.
    std::vector<double> ours, theirs;
    for (int round = 0; round < 5; ++round) {
        const auto root = folder / ("switch-root-" + std::to_string(round));
        const Runtime runtime(root, resources, GameProfile::aoeIV(), host);
        const auto start = Clock::now();
        quietly([&] { runtime.ensureCurrentEngine(); });
        ours.push_back(std::chrono::duration<double>(Clock::now() - start).count());

        const std::string copy = (folder / "plain-copy").string();
        const std::string script = "cp -a '" + (resources / "Engine").string() + "' '" + copy +
                                   "' && for pass in 1 2; do find '" + copy +
                                   "' -type f -exec openssl dgst -sha256 {} + >/dev/null; done"
                                   " && sync -f '" +
                                   copy + "'";
        theirs.push_back(runChild({"/bin/sh", "-c", script}).seconds);
        fs::remove_all(root);
        fs::remove_all(copy);
    }
    const auto [ourLeast, ourMost] = std::ranges::minmax(ours);
    const auto [theirLeast, theirMost] = std::ranges::minmax(theirs);
    std::printf("engine switch-over: median %.2f s (%.2f-%.2f), cp -a + two openssl passes + sync "
                "median %.2f s (%.2f-%.2f), ratio %.2f (goal <= 1.3)\n",
                median(ours), ourLeast, ourMost, median(theirs), theirLeast, theirMost,
                median(ours) / median(theirs));
}

// How long `running()` takes on an idle prefix and on one with a live session (a Windows
// program of the real engine); the former check waited 1.5 s for the server whenever it lived.
void runningBench(const Runtime& runtime) {
    auto timed = [&](bool expected) {
        std::vector<double> times;
        for (int i = 0; i < 100; ++i) {
            const auto start = Clock::now();
            if (runtime.running() != expected) throw std::runtime_error("running() answered wrong");
            times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        }
        return median(times);
    };
    const double idle = timed(false);
    const int output = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const pid_t session =
        spawnProcess(runtime.wine(), {"cmd.exe", "/c", "ping", "-n", "60", "127.0.0.1"},
                     runtime.environment(false, true), output);
    ::close(output);
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    auto serverUp = [&] {
        return std::ranges::any_of(sessionProcesses(runtime.root()),
                                   [](const SessionProcess& p) { return p.name == "wineserver"; });
    };
    while (!serverUp() && Clock::now() < deadline)
        usleep(100000);
    const double live = timed(true);
    quietly([&] { runtime.stop(); });
    waitpid(session, nullptr, 0);
    std::printf("running(): idle prefix median %.2f ms, live session median %.2f ms (goal "
                "< 100 ms; the former check took 1500 ms when live)\n",
                idle * 1e3, live * 1e3);
}

// Runs the same Wine programs `prepare` runs, by hand, and compares with `prepare` itself.
// The window's view of a setup download costs the download one progress-file update every
// 250 ms: what one update costs, and so the share of one core it takes.
void downloadProgressBench(const fs::path& folder) {
    const auto partial = folder / "progress/file.partial",
               headers = folder / "progress/file.headers",
               progress = folder / "progress/file.progress";
    write(partial, std::string(1 << 20, 'x'));
    write(headers, "HTTP/1.1 302 Found\r\nContent-Length: 0\r\n\r\nHTTP/1.1 200 OK\r\n"
                   "Content-Type: application/octet-stream\r\nContent-Length: 91234567\r\n\r\n");
    constexpr int updates = 20000;
    const double before = cpuSeconds();
    const auto start = Clock::now();
    for (int i = 0; i < updates; ++i)
        writeDownloadProgress(partial, headers, progress);
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = cpuSeconds() - before;
    std::printf("download progress update: %.1f us wall, %.1f us CPU each; at 4 a second %.4f %% "
                "of one core (goal: nothing measurable)\n",
                wall / updates * 1e6, cpu / updates * 1e6, cpu / updates * 4 * 100);
}

void prepareBench(const fs::path& resources, const fs::path& helpers, const fs::path& folder) {
    if (!fs::exists(resources / "engine-manifest.json")) return;
    // A small package of the shipped layout, already downloaded.
    const auto package = folder / "package/Template-1.0.15.app/Contents/Frameworks";
    write(package / "renderer/d3dmetal/wine/x86_64-unix/d3d12.so", "d3d12");
    for (const char* name : {"dxgi", "d3d11", "d3d12", "atidxx64"})
        write(package / "renderer/d3dmetal/wine/x86_64-windows" / (std::string(name) + ".dll"),
              name);
    const auto archive = folder / "Template-1.0.15.tar.xz";
    runChild({"/usr/bin/tar", "-cJf", archive.string(), "-C", (folder / "package").string(),
              "Template-1.0.15.app"});

    Host host = Host::current();
    host.home = host.applicationSupport = folder;
    host.executable = helpers.parent_path() / "MacOS/Hollisk";
    Sources sources = Sources::compiledIn();
    sources.templateSHA = digest(archive);
    setenv("HOME", folder.c_str(), 1);
    auto rootFor = [&](const char* name) {
        const Runtime runtime(folder / name, resources, GameProfile::aoeIV(), host, sources);
        createFolderAndParents(runtime.root() / "downloads");
        fs::copy_file(archive, runtime.root() / "downloads/Template-1.0.15.tar.xz");
        quietly([&] { runtime.ensureCurrentEngine(); });
        return runtime;
    };

    const auto byHand = rootFor("by-hand");
    const auto env = byHand.environment(false, false);
    auto start = Clock::now();
    byHand.run(byHand.wine(), {"C:\\windows\\system32\\wineboot.exe", "--init"}, env,
               limits::prefixCreation);
    byHand.run(byHand.server(), {"-w"}, env, limits::registryWritten);
    byHand.run(byHand.wine(), {"C:\\windows\\system32\\winecfg.exe", "-v", "win10"}, env,
               limits::windowsVersion);
    // prepare waits for the server to end, so that its own runs are not taken for a session.
    byHand.run(byHand.server(), {"-w"}, env, limits::registryWritten);
    const double wine = std::chrono::duration<double>(Clock::now() - start).count();

    const auto prepared = rootFor("prepared");
    start = Clock::now();
    quietly([&] { prepared.prepare(); });
    const double ours = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("prepare: %.2f s, its Wine programs by hand (and their server's end) %.2f s, "
                "launcher's own share %.2f s (goal < 1 s)\n",
                ours, wine, ours - wine);
    runningBench(prepared);
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--digest") {
        std::puts(digest(argv[2]).c_str());
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: vantry_bench <path to Hollisk>\n");
        return 2;
    }
    char pattern[] = "/tmp/vantry-bench-XXXXXX";
    const fs::path folder = mkdtemp(pattern);
    const fs::path self = fs::read_symlink("/proc/self/exe");
    const fs::path contents = fs::path(argv[1]).parent_path().parent_path();
    refreshTickBench(folder);
    gameUpdateTickBench(folder);
    gameFollowerBench(contents / "Resources", folder);
    downloadProgressBench(folder);
    engineSwitchBench(contents / "Resources", folder);
    prepareBench(contents / "Resources", contents / "Helpers", folder);
    runBench(folder);
    startupBench(argv[1], folder);
    digestBench(self, contents / "Helpers", folder);
    fs::remove_all(folder);
    return 0;
}
