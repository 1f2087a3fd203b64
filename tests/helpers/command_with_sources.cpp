// Runs one command exactly as "Hollisk --command" does, from the bundle of the given executable,
// but with download addresses and digests of the test's own (the program never takes them):
//   command_with_sources <bundle's Hollisk> <data root> <action>
//       <package url> <package sha> <steam installer url> <steam installer sha>
#include "Core/Command.h"

using namespace hollisk;

int main(int argc, char** argv) {
    if (argc != 8) return 2;
    Host host = Host::current();
    host.executable = argv[1];
    Entry entry;
    entry.selectedProfile = GameProfile::aoeIV();
    entry.profiles = {entry.selectedProfile};
    entry.overrideRoot = argv[2];
    return runCommand(argv[3], entry, false, host, Sources{argv[4], argv[5], argv[6], argv[7]});
}
