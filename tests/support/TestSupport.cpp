#include "TestSupport.h"

#include "Base/FullTransfer.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testing_support {

namespace {

std::vector<std::string> mergedEnvironment(const std::map<std::string, std::string>& extra) {
    std::map<std::string, std::string> all;
    for (char** entry = environ; *entry; ++entry) {
        std::string text = *entry;
        auto equals = text.find('=');
        if (equals != std::string::npos) all[text.substr(0, equals)] = text.substr(equals + 1);
    }
    for (const auto& [name, value] : extra)
        all[name] = value;
    std::vector<std::string> entries;
    for (const auto& [name, value] : all)
        entries.push_back(name + "=" + value);
    return entries;
}

struct Vectors {
    std::vector<std::string> argStrings, envStrings;
    std::vector<char*> argv, envp;
    Vectors(const fs::path& program, const std::vector<std::string>& arguments,
            const std::map<std::string, std::string>& environment)
        : envStrings(mergedEnvironment(environment)) {
        argStrings.push_back(program.string());
        argStrings.insert(argStrings.end(), arguments.begin(), arguments.end());
        for (auto& text : argStrings)
            argv.push_back(text.data());
        argv.push_back(nullptr);
        for (auto& text : envStrings)
            envp.push_back(text.data());
        envp.push_back(nullptr);
    }
};

int statusOf(int raw) {
    return WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : WEXITSTATUS(raw);
}

int reap(pid_t pid) {
    int raw = 0;
    if (hollisk::retryOnInterrupt([&] { return ::waitpid(pid, &raw, 0); }) < 0)
        throw std::runtime_error("waitpid failed");
    return statusOf(raw);
}

} // namespace

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "vantry-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code error;
    // Tests make read-only folders; give write access back so everything can go.
    for (auto it = fs::recursive_directory_iterator(path_, error);
         it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (it->is_directory(error) && !it->is_symlink(error))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
    }
    fs::remove_all(path_, error);
}

void writeText(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream << text;
    if (!stream) throw std::runtime_error("cannot write " + file.string());
}

std::string readText(const fs::path& file) {
    std::ifstream stream(file, std::ios::binary);
    if (!stream) throw std::runtime_error("cannot read " + file.string());
    std::ostringstream content;
    content << stream.rdbuf();
    return content.str();
}

std::map<std::string, std::string> treeContents(const fs::path& folder) {
    std::map<std::string, std::string> found;
    if (!fs::exists(fs::symlink_status(folder))) return found;
    if (fs::is_symlink(fs::symlink_status(folder)))
        return {{".", "-> " + fs::read_symlink(folder).string()}};
    if (!fs::is_directory(folder)) return {{".", readText(folder)}};
    for (auto it = fs::recursive_directory_iterator(folder);
         it != fs::recursive_directory_iterator(); ++it) {
        const auto relative = fs::relative(it->path(), folder).string();
        if (it->is_symlink())
            found[relative] = "-> " + fs::read_symlink(it->path()).string();
        else if (it->is_regular_file())
            found[relative] = readText(it->path());
        else
            found[relative] = "folder";
    }
    return found;
}

std::vector<std::string> listFolder(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

ScopedEnvironment::ScopedEnvironment(
    std::initializer_list<std::pair<std::string, std::string>> variables) {
    for (const auto& [name, value] : variables) {
        const char* old = std::getenv(name.c_str());
        saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        ::setenv(name.c_str(), value.c_str(), 1);
    }
}

ScopedEnvironment::~ScopedEnvironment() {
    for (const auto& [name, value] : saved_)
        value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
}

hollisk::Host testHost(const fs::path& base) {
    hollisk::Host host = hollisk::Host::current();
    host.executable = base / "Vantry.app/Contents/MacOS/Hollisk";
    host.home = base / "home";
    host.applicationSupport = base / "data";
    return host;
}

PrivateHome privateHome(const fs::path& base) {
    PrivateHome folders;
    folders.home = base / "home";
#if defined(__APPLE__)
    folders.applicationSupport = folders.home / "Library/Application Support";
#else
    folders.applicationSupport = base / "data";
#endif
    folders.config = base / "config";
    for (const auto& folder : {folders.home, folders.applicationSupport, folders.config})
        fs::create_directories(folder);
    return folders;
}

std::map<std::string, std::string> PrivateHome::environment() const {
    return {{"HOME", home.string()},
            {"CFFIXED_USER_HOME", home.string()},
            {"XDG_DATA_HOME", applicationSupport.string()},
            {"XDG_CONFIG_HOME", config.string()}};
}

hollisk::Host PrivateHome::host() const {
    hollisk::Host host = hollisk::Host::current();
    host.home = home;
    host.applicationSupport = applicationSupport;
    return host;
}

void installBuiltHelpers(const hollisk::Host& host) {
    fs::create_directories(host.helpers());
    for (const auto& entry : fs::directory_iterator(builtHollisk().parent_path() / "../Helpers"))
        fs::copy_file(entry.path(), host.helpers() / entry.path().filename(),
                      fs::copy_options::overwrite_existing);
}

fs::path childProgram() {
    return VANTRY_TEST_CHILD;
}
fs::path engineSwitchProgram() {
    return VANTRY_ENGINE_SWITCH;
}
fs::path builtHollisk() {
    return VANTRY_BUILT_HOLLISK;
}
fs::path builtResources() {
    return VANTRY_BUILT_RESOURCES;
}

Outcome runProgram(const fs::path& program, const std::vector<std::string>& arguments,
                   const std::map<std::string, std::string>& environment) {
    TempDir capture;
    const auto outFile = capture / "out", errFile = capture / "err";
    Vectors vectors(program, arguments, environment);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT, 0600);
    pid_t pid = 0;
    int error = ::posix_spawn(&pid, vectors.argv[0], &actions, nullptr, vectors.argv.data(),
                              vectors.envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) throw std::runtime_error("cannot start " + program.string());
    Outcome outcome;
    outcome.status = reap(pid);
    outcome.out = readText(outFile);
    outcome.err = readText(errFile);
    return outcome;
}

Background::Background(const fs::path& program, const std::vector<std::string>& arguments,
                       const std::map<std::string, std::string>& environment) {
    int pipeFds[2];
    if (closeOnExecPipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
    Vectors vectors(program, arguments, environment);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    int error = ::posix_spawn(&pid_, vectors.argv[0], &actions, nullptr, vectors.argv.data(),
                              vectors.envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    output_ = pipeFds[0];
    if (error != 0) throw std::runtime_error("cannot start " + program.string());
}

Background::~Background() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        reap(pid_);
    }
    ::close(output_);
}

std::optional<std::string> Background::readLine(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (auto end = pending_.find('\n'); end != std::string::npos) {
            std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            return line;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd entry{output_, POLLIN, 0};
        if (::poll(&entry, 1, static_cast<int>(left.count())) <= 0) continue;
        char buffer[4096];
        ssize_t count = ::read(output_, buffer, sizeof buffer);
        if (count <= 0) return std::nullopt;
        pending_.append(buffer, static_cast<size_t>(count));
    }
}

int Background::wait() {
    int status = reap(pid_);
    pid_ = -1;
    return status;
}

Attempt attempt(const std::function<void()>& operation) {
    Attempt result;
    ::testing::internal::CaptureStdout();
    try {
        operation();
    } catch (const std::exception& error) {
        result.failure = error.what();
    }
    result.out = ::testing::internal::GetCapturedStdout();
    return result;
}

nlohmann::json profileJSON(const hollisk::GameProfile& p) {
    nlohmann::json object = {{"id", p.id},
                             {"title", p.title},
                             {"edition", p.edition},
                             {"subtitle", p.subtitle},
                             {"steamID", p.steamID},
                             {"installFolder", p.installFolder},
                             {"executable", p.executable},
                             {"artwork", p.artwork},
                             {"optimization", p.optimization}};
    if (p.validatedSHA256) object["validatedSHA256"] = *p.validatedSHA256;
    return object;
}

std::unique_ptr<Background> holdLock(const fs::path& file, const char* mode) {
    fs::create_directories(file.parent_path());
    auto holder = std::make_unique<Background>(
        childProgram(), std::vector<std::string>{"flock", file.string(), mode, "sleep", "60"});
    if (holder->readLine() != "locked") throw std::runtime_error("the lock holder did not lock");
    return holder;
}

std::unique_ptr<Background> liveProcessAt(const fs::path& program) {
    fs::create_directories(program.parent_path());
    fs::copy_file(childProgram(), program, fs::copy_options::overwrite_existing);
    auto process = std::make_unique<Background>(
        program, std::vector<std::string>{"println", "up", "sleep", "60"});
    if (process->readLine() != "up") throw std::runtime_error("the live process did not start");
    return process;
}

std::optional<ProcessStatus> processStatus(pid_t pid) {
    // Plain calls: the process may end between the open and the read (ESRCH), on which a file
    // stream of libstdc++ throws.
    const int fd = ::open(("/proc/" + std::to_string(pid) + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    char buffer[1024];
    const ssize_t count = hollisk::readFully(fd, buffer, sizeof buffer);
    ::close(fd);
    if (count <= 0) return std::nullopt;
    std::string text(buffer, static_cast<size_t>(count));
    text = text.substr(0, text.find('\n'));
    // "pid (name) state ppid pgrp session ...": the name may hold spaces and parentheses.
    const auto open = text.find('('), close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close + 2 > text.size())
        return std::nullopt;
    ProcessStatus status;
    status.name = text.substr(open + 1, close - open - 1);
    pid_t group = 0;
    std::istringstream rest(text.substr(close + 2));
    rest >> status.state >> status.parent >> group >> status.session;
    return status;
}

bool processAlive(pid_t pid) {
    if (::kill(pid, 0) != 0 && errno == ESRCH) return false;
    // A zombie still takes signals; ps tells its state ("Z...") on Linux and macOS alike.
    const auto state = runProgram("/bin/ps", {"-o", "stat=", "-p", std::to_string(pid)});
    const auto first = state.out.find_first_not_of(" \t\n");
    return state.status == 0 && first != std::string::npos && state.out[first] != 'Z';
}

int closeOnExecPipe(int fds[2]) {
    if (::pipe(fds) != 0) return -1;
    for (int i = 0; i < 2; ++i) {
        if (::fcntl(fds[i], F_SETFD, FD_CLOEXEC) != 0) {
            const int error = errno;
            ::close(fds[0]);
            ::close(fds[1]);
            errno = error;
            return -1;
        }
    }
    return 0;
}

TestBundle::TestBundle() : folders_(privateHome(dir_.path())) {
    fs::create_directories(contents() / "MacOS");
    fs::create_directories(contents() / "Helpers");
    fs::create_directories(resources());
    fs::create_directories(scratch());
    fs::copy_file(builtHollisk(), executable());
    // Everything but the 200 MB engine, which tests that need it link in (installEngine).
    for (const auto& entry : fs::directory_iterator(builtResources())) {
        if (entry.path().filename() != "Engine")
            fs::copy(entry.path(), resources() / entry.path().filename(),
                     fs::copy_options::recursive);
    }
    for (const auto& entry : fs::directory_iterator(builtHollisk().parent_path() / "../Helpers"))
        fs::copy_file(entry.path(), contents() / "Helpers" / entry.path().filename());
    fs::copy(builtHollisk().parent_path() / "../Frameworks", contents() / "Frameworks",
             fs::copy_options::recursive);
}

void TestBundle::installEngine() const {
    // Hard links cost nothing; a copy serves where the test folder is on another file system.
    const auto source = builtResources() / "Engine";
    std::error_code error;
    fs::copy(source, resources() / "Engine",
             fs::copy_options::recursive | fs::copy_options::create_hard_links |
                 fs::copy_options::copy_symlinks,
             error);
    if (error) {
        fs::remove_all(resources() / "Engine");
        fs::copy(source, resources() / "Engine",
                 fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    }
}

std::map<std::string, std::string> TestBundle::environment() const {
    auto variables = folders_.environment();
    variables["TMPDIR"] = scratch().string();
    return variables;
}

Outcome TestBundle::run(const std::vector<std::string>& arguments) const {
    return runProgram(executable(), arguments, environment());
}

int trialCount(const char* variable, int everyday) {
    const char* configured = std::getenv(variable);
    return configured ? std::atoi(configured) : everyday;
}

} // namespace testing_support
