/*
 * Checks a file against a detached Ed25519 signature before it may be used. The key and the
 * signature arrive as base64 text, are decoded strictly and must have their exact raw lengths;
 * only then is the file mapped and handed to OpenSSL whole. Each failure leaves as an exception,
 * so a normal return is the one sign of success.
 */
#include "Updates/Signature.h"

#include "Base/FileDescriptor.h"
#include "Core/Failure.h"
#include "Core/Files.h"

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <openssl/evp.h>
#include <sys/mman.h>
#include <sys/stat.h>

namespace hollisk {

namespace {

int sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Shared by a malformed signature and one that fails the check, so both read the same to the user.
[[noreturn]] void mismatch() {
    throw Failure("The update's signature doesn't match. Vantry didn't install it.");
}

// The file's bytes, mapped read-only: Ed25519 signs the whole message in one pass.
class MappedFile {
  public:
    explicit MappedFile(const std::filesystem::path& file) {
        // The descriptor is needed only until mmap returns; the mapping stays valid after it is
        // closed.
        FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
        struct stat info {};
        if (!fd || ::fstat(fd.get(), &info) != 0) throw fileError("Could not read", file, errno);
        size_ = static_cast<std::size_t>(info.st_size);
        // mmap refuses a length of zero, so an empty file keeps a null pointer and size 0 and is
        // still verified, as an empty message.
        if (size_ == 0) return;
        data_ = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd.get(), 0);
        if (data_ == MAP_FAILED) throw fileError("Could not read", file, errno);
    }
    // A copy would unmap the same pages a second time.
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile() {
        if (data_ && data_ != MAP_FAILED) ::munmap(data_, size_);
    }
    const unsigned char* data() const { return static_cast<const unsigned char*>(data_); }
    std::size_t size() const { return size_; }

  private:
    void* data_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace

// Turns each four characters into 24 bits and then up to three bytes. Empty text gives an empty
// string, not none, so callers must check the length themselves.
std::optional<std::string> decodeBase64(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int values[4];
        int padding = 0;
        for (std::size_t j = 0; j < 4; ++j) {
            const char c = text[i + j];
            // Padding counts only in the last group, as its final character or its final two; any
            // other "=" reaches sextet, which rejects it.
            if (c == '=' && last && j >= 2 && (j == 3 || text[i + 3] == '=')) {
                values[j] = 0;
                ++padding;
                continue;
            }
            values[j] = sextet(c);
            if (values[j] < 0 || padding > 0) return std::nullopt;
        }
        const unsigned group = unsigned(values[0]) << 18 | unsigned(values[1]) << 12 |
                               unsigned(values[2]) << 6 | unsigned(values[3]);
        // The bits a padded group leaves over must be zero: one encoding per byte string.
        if ((padding == 2 && (group & 0xFFFF) != 0) || (padding == 1 && (group & 0xFF) != 0))
            return std::nullopt;
        bytes.push_back(char(group >> 16));
        if (padding < 2) bytes.push_back(char(group >> 8 & 0xff));
        if (padding < 1) bytes.push_back(char(group & 0xff));
    }
    return bytes;
}

void verifySignature(const std::filesystem::path& file, std::string_view signature,
                     std::string_view publicKey) {
    const auto key = decodeBase64(publicKey);
    // The length check also guards the fixed 32 passed to OpenSSL below.
    if (!key || key->size() != 32)
        throw Failure("Vantry's update key is not set up correctly, so no update can be trusted.");
    const auto signatureBytes = decodeBase64(signature);
    if (!signatureBytes || signatureBytes->size() != 64) mismatch();

    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char*>(key->data()), 32),
        &EVP_PKEY_free);
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                          &EVP_MD_CTX_free);
    // Ed25519 does its own hashing, so the digest type must be null here.
    if (!pkey || !context ||
        EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, pkey.get()) != 1)
        throw Failure("Vantry's update key is not set up correctly, so no update can be trusted.");
    const MappedFile content(file);
    // OpenSSL returns 1 for a match, and 0 or a negative value otherwise, so anything but 1 must
    // count as a mismatch.
    if (EVP_DigestVerify(context.get(),
                         reinterpret_cast<const unsigned char*>(signatureBytes->data()), 64,
                         content.data(), content.size()) != 1)
        mismatch();
}

} // namespace hollisk
