#include "Base/FullTransfer.h"

#include "Base/FileDescriptor.h"
#include "Core/Child.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <sys/types.h>

using namespace hollisk;
using namespace testing_support;

// A pipe hands over what a writer has written so far: one read may return part of it. The
// child writes twice, a moment apart.
TEST(FullTransfer, ReadFullyCollectsShortReadsAndStopsAtTheEnd) {
    const struct {
        size_t asked;
        std::string expected;
    } cases[] = {
        {4, "abcd"},  // both writes, though the first read returns two bytes
        {10, "abcd"}, // fewer only at the end
        {3, "abc"},   // never more than asked
    };
    for (const auto& c : cases) {
        int fds[2];
        ASSERT_EQ(closeOnExecPipe(fds), 0);
        FileDescriptor reading(fds[0]), writing(fds[1]);
        Child child(childProgram(), {"print", "ab", "sleep", "0.2", "print", "cd"}, std::nullopt,
                    writing.get());
        writing.reset(); // the end of the pipe is the child's end
        std::string buffer(c.asked, '\0');
        const ssize_t count = readFully(reading.get(), buffer.data(), buffer.size());
        ASSERT_GE(count, 0);
        EXPECT_EQ(buffer.substr(0, static_cast<size_t>(count)), c.expected) << c.asked;
    }
}
