#pragma once

#include <sys/types.h>

namespace hollisk {

// Starts a runner child that cannot outlive this process: when we end, however we end (SIGKILL,
// a crash), the child is killed too, so no curl, tar or copy keeps writing into files the next
// command owns. Standard output and error go to `output`; SIGPIPE is back to its default in the
// child. `argv` and `envp` end with a null pointer.
// Throws std::system_error when the program cannot be started.
pid_t spawnTiedChild(const char* program, char* const argv[], char* const envp[], int output);

} // namespace hollisk
