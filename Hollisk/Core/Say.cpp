#include "Core/Say.h"

#include <cstdio>

namespace hollisk {

namespace {

std::string* captured = nullptr;

} // namespace

SayCapture::SayCapture(std::string& text) : previous_(captured) {
    captured = &text;
}

SayCapture::~SayCapture() {
    captured = previous_;
}

void say(std::string_view line) {
    if (captured) {
        captured->append(line).push_back('\n');
        return;
    }
    // Whole lines also when two branches of a command print at once (sideBySide).
    ::flockfile(stdout);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    ::funlockfile(stdout);
}

} // namespace hollisk
