#include "Core/Digest.h"

#include "TestSupport.h"

#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace hollisk;
using namespace testing_support;

namespace {

// The reference digest from shasum (Perl's Digest::SHA), a separate implementation that Linux
// and macOS both have at this path.
std::string shasum256(const fs::path& file) {
    auto outcome = runProgram("/usr/bin/shasum", {"-a", "256", file.string()});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    return outcome.out.substr(0, 64);
}

} // namespace

TEST(Digest, EmptyFileIsTheDigestOfNoBytes) {
    TempDir dir;
    writeText(dir / "empty", "");
    EXPECT_EQ(digest(dir / "empty"),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(Digest, MatchesAnIndependentToolAroundTheBlockSize) {
    TempDir dir;
    for (size_t size :
         {size_t{1}, size_t{1048575}, size_t{1048576}, size_t{1048577}, size_t{3 * 1048576 + 17}}) {
        std::string content(size, '\0');
        for (size_t i = 0; i < size; ++i)
            content[i] = static_cast<char>((i * 7919) % 251);
        const auto file = dir / ("file-" + std::to_string(size));
        writeText(file, content);
        const auto value = digest(file);
        EXPECT_EQ(value, shasum256(file)) << "size " << size;
        EXPECT_EQ(value.find_first_not_of("0123456789abcdef"), std::string::npos);
    }
}

TEST(Digest, MissingOrUnreadableFileFailsWithThePlatformError) {
    TempDir dir;
    EXPECT_THROW(digest(dir / "missing"), std::filesystem::filesystem_error);
    // Reading a folder fails at the first read, not at open.
    EXPECT_THROW(digest(dir.path()), std::filesystem::filesystem_error);
}

TEST(Digest, OnlyARegularFileIsRead) {
    // A FIFO or an endless device planted as the game's executable is refused at once.
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    for (const fs::path& file : {dir / "fifo", fs::path("/dev/zero")}) {
        auto result = std::async(std::launch::async, [&] { return digest(file); });
        if (result.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            ADD_FAILURE() << file << ": the digest waits on the file";
            writeText(dir / "fifo", "");
        }
        try {
            result.get();
            ADD_FAILURE() << file << ": a digest of something that is not a file";
        } catch (const std::filesystem::filesystem_error& error) {
            EXPECT_EQ(error.code(), std::errc::invalid_argument) << file;
        }
    }
}
