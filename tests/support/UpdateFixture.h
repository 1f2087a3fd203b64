#pragma once

// What the feed updater's tests publish: signed update archives of a small application
// bundle, and appcasts that list them.
#include "TestSupport.h"

#include <memory>
#include <openssl/evp.h>
#include <string>
#include <vector>

namespace testing_support {

// An Ed25519 key pair made for one test.
class SigningKey {
  public:
    SigningKey();
    std::string publicKey() const;                // base64 of the raw 32 bytes
    std::string sign(const fs::path& file) const; // base64 of the signature

  private:
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key_;
};

// An Info.plist as the build writes it, stating `version`.
std::string infoPlist(const std::string& version);

// A small bundle: Contents/MacOS/Hollisk (a script that appends its version and arguments to
// `startLog`), Contents/Info.plist, Contents/Resources/version, and `files` payload files whose
// content names the version.
void writeBundle(const fs::path& bundle, const std::string& version, const fs::path& startLog,
                 int files = 3);
// Whether the bundle is whole: its program, version file and every payload file of one
// version. Returns that version, or "" when it is not whole.
std::string wholeBundleVersion(const fs::path& bundle, int files = 3);

// Packs `folder`'s bundle "Vantry.app" into a .tar.xz archive with real tar.
void packBundle(const fs::path& folder, const fs::path& archive);

struct FeedEntry {
    std::string version;
    std::string display; // empty: no short version string
    std::string url;
    std::string length;
    std::string signature;
};
std::string appcast(const std::vector<FeedEntry>& entries);

} // namespace testing_support
