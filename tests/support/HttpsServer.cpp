#include "HttpsServer.h"

#include <sstream>
#include <stdexcept>

namespace testing_support {

HttpsServer::HttpsServer() {
    fs::create_directories(files());
    const auto made =
        runProgram(VANTRY_TEST_SUPPORT_DIR "/make-test-ca.sh", {dir_.path().string()});
    if (made.status != 0) throw std::runtime_error("cannot make the test CA: " + made.err);
    process_ = std::make_unique<Background>(
        "/usr/bin/python3",
        std::vector<std::string>{VANTRY_TEST_SUPPORT_DIR "/https_server.py", files().string(),
                                 (dir_ / "server.pem").string(), (dir_ / "server.key").string()});
    auto port = process_->readLine();
    if (!port) throw std::runtime_error("the HTTPS server did not start");
    port_ = *port;
    ::setenv("CURL_CA_BUNDLE", caBundle().c_str(), 1);
}

HttpsServer::~HttpsServer() {
    ::unsetenv("CURL_CA_BUNDLE");
}

std::string HttpsServer::url(const std::string& path) const {
    return "https://127.0.0.1:" + port_ + "/" + path;
}

std::vector<std::string> HttpsServer::requests() const {
    std::vector<std::string> lines;
    if (!fs::exists(dir_ / "requests.log")) return lines;
    std::istringstream stream(readText(dir_ / "requests.log"));
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

} // namespace testing_support
