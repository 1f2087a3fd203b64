// The smallest optimization helper: answers the host check's probe, and accepts the hand-over
// from the launch bridge. The optimizations themselves belong to the Wine engine.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--probe") == 0) {
#if defined(__x86_64__)
        std::puts("Ostrel: this host runs x86-64 code; the optimizations can run.");
        return 0;
#else
        std::puts("Ostrel: this host cannot run x86-64 code; the optimizations cannot run.");
        return 1;
#endif
    }
    return 0;
}
