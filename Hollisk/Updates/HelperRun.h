#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace hollisk {

// A file that must not grow beyond a size while a helper writes it.
struct SizeWatch {
    std::filesystem::path file;
    std::uintmax_t limit = 0;
};

// Runs a helper program (curl, tar) to its end with its output in the file `output`, and
// returns its exit status. Stops it early, and fails with a readable Failure, when `cancelled`
// is set, at the time limit, or when the watched file grows beyond its limit.
int runHelper(const std::filesystem::path& program, const std::vector<std::string>& arguments,
              const std::filesystem::path& output, std::chrono::seconds limit,
              const std::atomic<bool>& cancelled, const std::optional<SizeWatch>& watch = {});

// Downloads an https address to `destination` with the restrictions of every download of
// Vantry: https only, also across redirects; an HTTP error fails; time limits; at most
// `maxBytes`. Failures name the step in the user's terms.
void fetch(const std::string& url, const std::filesystem::path& destination,
           std::uintmax_t maxBytes, std::chrono::seconds limit, const std::atomic<bool>& cancelled);

} // namespace hollisk
