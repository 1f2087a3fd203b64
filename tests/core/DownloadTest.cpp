/*
 * Runs Runtime::download against a test HttpsServer and checks what ends up on disk: the verified
 * file, a .partial side file, or neither. Before each test the fixture writes the served file and
 * takes its digest. The tests read the failure text, the download folder and the server's request
 * list together, which tells a skipped transfer from a refused or an interrupted one.
 */
#include "Core/Digest.h"
#include "Core/Failure.h"
#include "Core/Runtime.h"
#include "HttpsServer.h"

#include <gtest/gtest.h>

using namespace hollisk;
using namespace testing_support;

namespace {

const std::string differs = "The downloaded file differs from the validated version. Setup "
                            "stopped without executing it. A newer launcher may be needed.";

class Download : public ::testing::Test {
  protected:
    HttpsServer server;
    TempDir dir;
    // Members are initialised in the order they are declared, so this and the two paths below must
    // stay after dir.
    Runtime runtime{dir / "root", dir.path(), GameProfile::aoeIV(), testHost(dir.path())};
    fs::path destination = dir / "root/downloads/SteamSetup.exe";
    fs::path partial = dir / "root/downloads/SteamSetup.exe.partial";
    std::string content = std::string(300000, 'S') + "installer";
    std::string sha;

    void SetUp() override {
        writeText(server.files() / "SteamSetup.exe", content);
        sha = digest(server.files() / "SteamSetup.exe");
        fs::create_directories(destination.parent_path());
    }
    // Returns an empty string on success. Only a Failure becomes text; a filesystem_error passes
    // through, which is why the test with the unreadable destination calls download directly.
    std::string failureOf(const std::string& path, const std::string& expected) {
        try {
            runtime.download(server.url(path), destination, expected);
            return "";
        } catch (const Failure& failure) {
            return failure.description();
        }
    }
};

} // namespace

TEST_F(Download, FetchesVerifiesAndMovesIntoPlace) {
    EXPECT_EQ(failureOf("SteamSetup.exe", sha), "");
    EXPECT_EQ(readText(destination), content);
    EXPECT_FALSE(fs::exists(partial));
    EXPECT_EQ(server.requests(), std::vector<std::string>{"/SteamSetup.exe"});
}

TEST_F(Download, CorrectFileAlreadyPresentMakesNoNetworkAccess) {
    writeText(destination, content);
    EXPECT_EQ(failureOf("SteamSetup.exe", sha), "");
    // An empty request list shows that the digest of the file on disk was enough to settle the
    // matter.
    EXPECT_EQ(server.requests(), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(runtime.logs())) << "no command was run";
}

TEST_F(Download, StaleFileIsReplacedOnlyAfterVerification) {
    writeText(destination, "stale");
    // Wrong content on the server: the stale file stays as it is, nothing else is left.
    EXPECT_EQ(failureOf("SteamSetup.exe", std::string(64, 'a')), differs);
    EXPECT_EQ(readText(destination), "stale");
    EXPECT_FALSE(fs::exists(partial));
    // The right content replaces it.
    EXPECT_EQ(failureOf("SteamSetup.exe", sha), "");
    EXPECT_EQ(readText(destination), content);
}

TEST_F(Download, RefusedTransfers) {
    struct Case {
        const char* name;
        std::string path;
        std::string failureStart;
    };
    // The numbers are curl's exit codes: 1 for a protocol it may not use, 22 for an HTTP error
    // status.
    const Case cases[] = {
        {"redirect to plain HTTP", "redirect-http/SteamSetup.exe", "curl failed (1). "},
        {"not found", "missing.exe", "curl failed (22). "},
        {"wrong content", "SteamSetup.exe", differs},
    };
    for (const auto& c : cases) {
        // Only the wrong content row asks for a digest that cannot match. The others pass the
        // right one, so their failure has to come from the transfer.
        const auto failure =
            failureOf(c.path, c.path == "SteamSetup.exe" ? std::string(64, 'b') : sha);
        EXPECT_TRUE(failure.starts_with(c.failureStart)) << c.name << ": " << failure;
        EXPECT_FALSE(fs::exists(destination)) << c.name;
    }
    EXPECT_FALSE(fs::exists(partial)) << "wrong content leaves no side file";
}

TEST_F(Download, InterruptedTransferLeavesTheSideFileForTheNextAttempt) {
    const auto failure = failureOf("truncated/SteamSetup.exe", sha);
    // Code 18 is curl's partial file error: the connection ended before the announced length had
    // arrived.
    EXPECT_TRUE(failure.starts_with("curl failed (18). ")) << failure;
    EXPECT_TRUE(fs::exists(partial));
    EXPECT_FALSE(fs::exists(destination));
    EXPECT_EQ(failureOf("SteamSetup.exe", sha), "");
    // The full listing shows that the second attempt used up or removed the side file.
    EXPECT_EQ(listFolder(destination.parent_path()), std::vector<std::string>{"SteamSetup.exe"});
}

TEST_F(Download, UnreadableDestinationIsThePlatformError) {
    fs::create_directories(destination); // a folder where the file belongs
    EXPECT_THROW(runtime.download(server.url("SteamSetup.exe"), destination, sha),
                 fs::filesystem_error);
}

TEST_F(Download, TheUsersCurlConfigurationIsNotRead) {
    // A ~/.curlrc that sends every transfer through a proxy (here one that does not exist) must
    // not reach Vantry's downloads, nor weaken them in any other way.
    const auto home = dir / "home";
    writeText(home / ".curlrc", "proxy = \"http://127.0.0.1:9\"\ninsecure\n");
    // curl looks for its configuration through CURL_HOME as well as HOME, so both point at the
    // planted file.
    const ScopedEnvironment withConfig({{"HOME", home.string()}, {"CURL_HOME", home.string()}});
    EXPECT_EQ(failureOf("SteamSetup.exe", sha), "");
    EXPECT_EQ(readText(destination), content);
}
