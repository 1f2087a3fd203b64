#pragma once

#include <string>
#include <string_view>

namespace hollisk {

// Writes one whole line to standard output and flushes it at once: the window reads a child
// command's progress line by line while the command is still working.
void say(std::string_view line);

// While it lives, the lines `say` writes go into `text` instead (one thread's work at a time):
// a report keeps what a check says.
class SayCapture {
  public:
    explicit SayCapture(std::string& text);
    SayCapture(const SayCapture&) = delete;
    SayCapture& operator=(const SayCapture&) = delete;
    ~SayCapture();

  private:
    std::string* previous_;
};

} // namespace hollisk
