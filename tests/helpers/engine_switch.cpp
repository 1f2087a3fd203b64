// Runs one engine switch-over, as a command would: engine_switch <resources> <data root>.
// Prints the progress lines, and "ERROR: " with the failure; exits 0 or 1.
#include "Core/Runtime.h"
#include "Core/Say.h"

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    try {
        hollisk::Runtime(argv[2], argv[1]).ensureCurrentEngine();
        return 0;
    } catch (const std::exception& error) {
        hollisk::say(std::string("ERROR: ") + error.what());
        return 1;
    }
}
