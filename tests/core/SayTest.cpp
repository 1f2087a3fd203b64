#include "Core/Say.h"

#include <csignal>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

// The parent must see the line while the writer is still alive: say never leaves it buffered.
TEST(Say, LineIsVisibleToAReadingParentBeforeTheWriterEnds) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        ::close(fds[0]);
        hollisk::say("x");
        ::pause(); // never exits on its own, so no exit-time flush can help
        ::_exit(0);
    }
    ::close(fds[1]);
    pollfd entry{fds[0], POLLIN, 0};
    ASSERT_EQ(::poll(&entry, 1, 10000), 1);
    char buffer[8] = {};
    const ssize_t count = ::read(fds[0], buffer, sizeof buffer);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(fds[0]);
    EXPECT_EQ(std::string(buffer, count > 0 ? size_t(count) : 0), "x\n");
}
