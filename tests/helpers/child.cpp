// A test child with named behaviours, run in order from its arguments:
//   print TEXT          write TEXT to standard output (no line feed)
//   println TEXT        write TEXT and a line feed
//   stderr TEXT         write TEXT to standard error
//   bytes N             write N bytes cycling through "0123456789"
//   invalid-utf8        write bytes that are not UTF-8
//   pid                 write the process id and a line feed
//   env NAME            write NAME's value (or "<unset>") and a line feed
//   ignore-term         ignore SIGTERM from now on
//   sleep SECONDS       sleep (fractions allowed)
//   flock PATH sh|ex    take a lock on PATH without waiting (exit 75 if refused), print "locked"
//   try-flock PATH sh|ex  exit 0 if the lock can be taken now, 1 if not
//   signal N            end by signal N
//   exit N              exit with status N
//   as NAME             nothing: NAME only shows among the arguments, as Wine shows the
//                       Windows program a process runs ("C:\windows\system32\services.exe")
#include "Base/FullTransfer.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace {

void write(int fd, const std::string& text) {
    if (!hollisk::writeFully(fd, text.data(), text.size())) std::exit(90);
}

bool tryLock(const char* file, const std::string& mode) {
    int fd = ::open(file, O_RDWR | O_CREAT, 0600);
    if (fd < 0) std::exit(91);
    return ::flock(fd, (mode == "ex" ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0;
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string step = argv[i];
        auto next = [&] {
            if (i + 1 >= argc) std::exit(92);
            return std::string(argv[++i]);
        };
        if (step == "print")
            write(1, next());
        else if (step == "println")
            write(1, next() + "\n");
        else if (step == "stderr")
            write(2, next());
        else if (step == "bytes") {
            const long count = std::stol(next());
            std::string text;
            for (long n = 0; n < count; ++n)
                text.push_back(static_cast<char>('0' + n % 10));
            write(1, text);
        } else if (step == "invalid-utf8")
            write(1, "ok \xff\xfe");
        else if (step == "pid")
            write(1, std::to_string(::getpid()) + "\n");
        else if (step == "env") {
            const char* value = std::getenv(next().c_str());
            write(1, std::string(value ? value : "<unset>") + "\n");
        } else if (step == "ignore-term")
            std::signal(SIGTERM, SIG_IGN);
        else if (step == "sleep")
            std::this_thread::sleep_for(std::chrono::duration<double>(std::stod(next())));
        else if (step == "flock") {
            const std::string file = next();
            if (!tryLock(file.c_str(), next())) return 75;
            write(1, "locked\n");
        } else if (step == "try-flock") {
            const std::string file = next();
            return tryLock(file.c_str(), next()) ? 0 : 1;
        } else if (step == "signal") {
            std::signal(std::stoi(next()), SIG_DFL);
            ::raise(std::stoi(argv[i]));
        } else if (step == "exit")
            return std::stoi(next());
        else if (step == "as")
            next();
        else {
            std::fprintf(stderr, "unknown step %s\n", step.c_str());
            return 93;
        }
    }
    return 0;
}
