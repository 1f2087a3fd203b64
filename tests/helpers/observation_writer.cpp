// Adds what a watch saw of Steam to a file, as the `watch` command and the window each do:
// observation_writer <file> <first start> <count> <go file>. Waits for the go file to exist,
// so that two writers start at once, then records `count` observations started at <first
// start>, <first start> + 1, …; exits 0, or 1 with the failure on standard error.
#include "Core/SteamObservations.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

int main(int argc, char** argv) {
    if (argc != 5) return 2;
    const std::filesystem::path file = argv[1];
    const long first = std::stol(argv[2]);
    const long count = std::stol(argv[3]);
    while (!std::filesystem::exists(argv[4]))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    try {
        for (long n = 0; n < count; ++n)
            hollisk::recordObservation(file, {first + n, "", "ended", {}});
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
