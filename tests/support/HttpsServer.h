#pragma once

#include "TestSupport.h"

namespace testing_support {

// A local HTTPS server (tests/support/https_server.py) with a certificate authority made for
// this test, which curl trusts through CURL_CA_BUNDLE in our environment (inherited by curl).
class HttpsServer {
  public:
    HttpsServer();
    ~HttpsServer();
    fs::path files() const { return dir_ / "files"; }
    std::string url(const std::string& path) const;
    // Every request path so far.
    std::vector<std::string> requests() const;
    fs::path caBundle() const { return dir_ / "ca.pem"; }
    // Where downloads of "/held/NAME" stand after their first half: "open" sends the rest,
    // "fail" hangs up, anything else keeps them waiting.
    void setGate(const std::string& state) const { writeText(dir_ / "gate", state); }

  private:
    TempDir dir_;
    std::unique_ptr<Background> process_;
    std::string port_;
};

} // namespace testing_support
