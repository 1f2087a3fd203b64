/*
 * Computes a file's SHA-256 by feeding it to OpenSSL block by block and returns the hash as
 * hexadecimal text. The context and the buffer belong to local objects, so both are freed when a
 * failed read throws.
 */
#include "Core/Digest.h"

#include "Base/FileDescriptor.h"
#include "Base/FullTransfer.h"
#include "Base/Hex.h"
#include "Core/Files.h"

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <openssl/evp.h>
#include <stdexcept>
#include <unistd.h>

namespace hollisk {

namespace {

constexpr size_t blockSize = 1 << 20;

struct ContextDeleter {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

std::filesystem::filesystem_error readError(const std::filesystem::path& file, int error) {
    return fileError("Could not read the file", file, error);
}

} // namespace

std::string digest(const std::filesystem::path& file) {
    const FileDescriptor fd = openRegularFile(file);
#ifdef POSIX_FADV_SEQUENTIAL
    // Read-ahead hint where the system takes one; macOS has no posix_fadvise.
    ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
#endif

    std::unique_ptr<EVP_MD_CTX, ContextDeleter> context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 is not available.");

    // Left uninitialised, because only the bytes that were read are hashed.
    auto block = std::make_unique_for_overwrite<unsigned char[]>(blockSize);
    for (;;) {
        const ssize_t count = readFully(fd.get(), block.get(), blockSize);
        if (count < 0) throw readError(file, errno);
        EVP_DigestUpdate(context.get(), block.get(), static_cast<size_t>(count));
        // A short block marks the end of the file. A file of exactly 1 MiB takes a second round,
        // which reads 0 bytes and adds nothing to the hash.
        if (static_cast<size_t>(count) < blockSize) break;
    }

    unsigned char hash[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context.get(), hash, &length);

    return hexDigits(std::span(hash, length), HexCase::lower);
}

} // namespace hollisk
