/*
 * Takes the update lock as shared or exclusive and checks who else may hold it meanwhile. Because
 * the rules are about separate processes, child programs hold the lock or try to take it while
 * this process does the opposite. A lease lasts as long as its object, so the blocks in the tests
 * decide when the lock is free again.
 */
#include "Core/UpdateLease.h"

#include "Core/Failure.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace hollisk;
using namespace testing_support;

namespace {

const std::string busy =
    "An update or launch is already in progress. Please wait for it to finish.";

class Lease : public ::testing::Test {
  protected:
    TempDir dir;
    // Neither folder of this path exists in the new temporary directory, so the lease has to
    // create them.
    fs::path file = dir / "Application Support/Hollisk/update-session.lock";

    // Gives an empty text if the lease could be taken; it is released again on return. Just
    // Failure is turned into text, other exceptions pass through.
    std::string takeVerdict(bool exclusive) {
        try {
            UpdateLease lease(exclusive, file);
            return "";
        } catch (const Failure& failure) {
            return failure.description();
        }
    }
    // Whether another process could take the lock right now.
    bool otherProcessCanTake(const char* mode) {
        return runProgram(childProgram(), {"try-flock", file.string(), mode}).status == 0;
    }
};

} // namespace

TEST_F(Lease, CreatesItsFolderAndAPrivateFile) {
    { UpdateLease lease(false, file); }
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(Lease, AgainstAnotherProcess) {
    struct Case {
        const char* holds;
        bool exclusive;
        std::string expected;
    };
    const Case cases[] = {
        {"sh", false, ""},
        {"sh", true, busy},
        {"ex", false, busy},
        {"ex", true, busy},
    };
    for (const auto& c : cases) {
        // The holder lives for one round of the loop, so the next round starts with a free lock.
        auto other = holdLock(file, c.holds);
        EXPECT_EQ(takeVerdict(c.exclusive), c.expected) << c.holds << " vs " << c.exclusive;
    }
    // Once the holder has gone, anything may be taken again.
    EXPECT_EQ(takeVerdict(true), "");
}

TEST_F(Lease, HeldLeaseKeepsOthersOut) {
    {
        UpdateLease shared(false, file);
        EXPECT_TRUE(otherProcessCanTake("sh"));
        EXPECT_FALSE(otherProcessCanTake("ex"));
    }
    {
        UpdateLease exclusive(true, file);
        EXPECT_FALSE(otherProcessCanTake("sh"));
    }
    EXPECT_TRUE(otherProcessCanTake("ex"));
}

TEST_F(Lease, AChildStartedWhileHeldDoesNotKeepIt) {
    // Declared outside the block, so the child outlives the lease.
    std::unique_ptr<Background> child;
    {
        UpdateLease lease(true, file);
        child = std::make_unique<Background>(
            childProgram(), std::vector<std::string>{"println", "up", "sleep", "60"});
        // Waiting for the child's line proves that it runs while the lock is still held.
        EXPECT_EQ(child->readLine(), "up");
    }
    EXPECT_TRUE(otherProcessCanTake("ex")) << "the child inherited the lock";
}

TEST_F(Lease, UnopenableFile) {
    fs::create_directories(file); // a folder where the file belongs
    EXPECT_EQ(takeVerdict(false), "Could not open the update lock.");
}

TEST_F(Lease, ParentThatCannotBeCreatedFailsWithThePlatformError) {
    writeText(dir / "Application Support", "a file in the way");
    EXPECT_THROW(UpdateLease(false, file), fs::filesystem_error);
}
