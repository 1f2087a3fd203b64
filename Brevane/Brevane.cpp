// Brevane, the launch bridge. The Wine engine starts it, in place of the optimization helper,
// as: Brevane --cooperative <engine argument> <Windows program> [engine arguments...].
// It lets the helper start only for the validated game in the default Steam library of the
// game's own prefix, then replaces itself with the helper (Ostrel, beside it), passing its
// arguments on unchanged. Every refusal is one "Vantry: " line on standard error, status 78.
// It shares no code with the application on purpose: it must stay small enough to audit.
#include "LaunchPath.h"

#ifdef __APPLE__
#include <CommonCrypto/CommonDigest.h>
#else
#include <openssl/evp.h>
#endif

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

using namespace brevane;

namespace {

constexpr const char* gameInPrefix =
    "drive_c/Program Files (x86)/Steam/steamapps/common/Age of Empires IV/RelicCardinal.exe";
constexpr const char* validatedDigest = VANTRY_VALID_GAME_SHA256;
constexpr size_t chunk = 1048576;
constexpr int failureStatus = 78; // EX_CONFIG

[[noreturn]] void fail(const std::string& message) {
    const std::string line = "Vantry: " + message + "\n";
    (void)!::write(STDERR_FILENO, line.data(), line.size());
    std::_Exit(failureStatus);
}

// SHA-256 from the system: CommonCrypto on macOS (so the bridge can be universal without a
// universal OpenSSL), OpenSSL elsewhere.
class Sha256 {
  public:
#ifdef __APPLE__
    Sha256() {
        CC_SHA256_Init(&context_);
    }
    void update(const unsigned char* data, size_t size) {
        CC_SHA256_Update(&context_, data, static_cast<CC_LONG>(size));
    }
    std::vector<unsigned char> finish() {
        std::vector<unsigned char> hash(CC_SHA256_DIGEST_LENGTH);
        CC_SHA256_Final(hash.data(), &context_);
        return hash;
    }

  private:
    CC_SHA256_CTX context_;
#else
    Sha256() : context_(EVP_MD_CTX_new()) {
        if (!context_ || EVP_DigestInit_ex(context_, EVP_sha256(), nullptr) != 1)
            fail("Could not verify the installed game: SHA-256 is not available.");
    }
    ~Sha256() {
        EVP_MD_CTX_free(context_);
    }
    void update(const unsigned char* data, size_t size) {
        EVP_DigestUpdate(context_, data, size);
    }
    std::vector<unsigned char> finish() {
        std::vector<unsigned char> hash(EVP_MAX_MD_SIZE);
        unsigned int length = 0;
        EVP_DigestFinal_ex(context_, hash.data(), &length);
        hash.resize(length);
        return hash;
    }

  private:
    EVP_MD_CTX* context_;
#endif
};

// The digest of the file at a path without links: its last piece is opened without following
// one, so a link swapped in after the check is refused rather than hashed.
std::string sha256(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) fail("Could not verify the installed game: " + std::string(std::strerror(errno)));
    Sha256 digest;
    std::vector<unsigned char> block(chunk);
    for (;;) {
        const ssize_t count = ::read(fd, block.data(), block.size());
        if (count < 0 && errno == EINTR) continue;
        if (count < 0)
            fail("Could not verify the installed game: " + std::string(std::strerror(errno)));
        if (count == 0) break;
        digest.update(block.data(), static_cast<size_t>(count));
    }
    ::close(fd);
    std::string text;
    char digits[3];
    for (const unsigned char byte : digest.finish()) {
        std::snprintf(digits, sizeof digits, "%02x", byte);
        text += digits;
    }
    return text;
}

} // namespace

int main(int argc, char** argv) {
    const std::string self = argc > 0 ? argv[0] : "";
    const auto slash = self.rfind('/');
    const std::string helper =
        (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) + "/Ostrel";

    if (argc >= 2 && std::strcmp(argv[1], "--cooperative") == 0) {
        const char* prefix = std::getenv("WINEPREFIX");
        if (argc < 4 || !prefix) fail("Missing launch context.");
        char cwd[PATH_MAX];
        if (!::getcwd(cwd, sizeof cwd)) fail("Missing launch context.");
        // The file that was checked is the file that is hashed: the resolved one.
        const std::string program = resolved(hostPath(argv[3], prefix, cwd));
        if (program != resolved(withSlash(prefix) + gameInPrefix))
            fail("Use the default library in Vantry's own Steam client.");
        if (sha256(program) != validatedDigest)
            fail("This game version has not been validated. Open the portable launcher for "
                 "diagnostics and request an updated package. The game was not started.");
    }

    std::vector<char*> pointers;
    pointers.push_back(::strdup(helper.c_str()));
    for (int i = 1; i < argc; ++i)
        pointers.push_back(::strdup(argv[i]));
    pointers.push_back(nullptr);
    ::execv(helper.c_str(), pointers.data());
    fail("Could not start the optimization helper.");
}
