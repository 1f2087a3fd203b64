// A command and what it starts, when it dies or loses its reader: its runner children end with
// it however it ends, and a reader that goes away never stops it half-way.
#include "Eventually.h"
#include "FakeEngine.h"

#include <csignal>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace testing_support;

extern char** environ;

namespace {

std::optional<pid_t> readPid(const fs::path& file, std::chrono::seconds limit) {
    pid_t pid = 0;
    if (eventually([&] { return bool(std::ifstream(file) >> pid); }, limit)) return pid;
    return std::nullopt;
}

} // namespace

TEST(ProcessDeath, RunnerChildrenEndWithTheirCommandHoweverItEnds) {
    // The host check's probe of the optimization helper is a runner child; this one never ends.
    const int signals[] = {SIGKILL, SIGSEGV, SIGTERM};
    for (const int signal : signals) {
        SCOPED_TRACE(strsignal(signal));
        TestBundle bundle;
        const auto pidFile = bundle.scratch() / "probe.pid";
        writeScript(bundle.contents() / "Helpers/Ostrel",
                    "echo $$ > '" + pidFile.string() + ".tmp'; mv '" + pidFile.string() +
                        ".tmp' '" + pidFile.string() + "'; exec sleep 60");
        Background command(
            bundle.executable(),
            {"--command", "check", "--data-root", (bundle.scratch() / "root").string()},
            bundle.environment());
        const auto probe = readPid(pidFile, std::chrono::seconds(10));
        ASSERT_TRUE(probe);
        ASSERT_TRUE(processAlive(*probe));
        ::kill(command.pid(), signal);
        EXPECT_NE(command.wait(), 0); // a sanitizer turns the crash into an exit status
        EXPECT_TRUE(eventually([&] { return !processAlive(*probe); }, std::chrono::seconds(2)))
            << "the probe outlived its command";
    }
}

TEST(ProcessDeath, AReaderThatGoesAwayNeverStopsTheCommand) {
    TestBundle bundle;
    const auto root = bundle.scratch() / "root";
    int channel[2];
    ASSERT_EQ(closeOnExecPipe(channel), 0);
    ::close(channel[0]); // the reader is gone before the first line is written

    std::vector<std::string> entries;
    for (char** entry = environ; *entry; ++entry)
        entries.emplace_back(*entry);
    for (const auto& [name, value] : bundle.environment())
        entries.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (auto& entry : entries)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> arguments = {bundle.executable().string(), "--command", "check",
                                          "--data-root", root.string()};
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, channel[1], STDOUT_FILENO);
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&files);
    ::close(channel[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);

    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // It went on after its first line failed: the probes of the host check ran and were logged.
    EXPECT_GE(listFolder(root / "logs").size(), 2u);
}
