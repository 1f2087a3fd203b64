// POSIX spawn as the C library has it, plus what macOS adds (macOS SDK, usr/include/spawn.h).
#pragma once

#include_next <spawn.h>

// https://developer.apple.com/library/archive/documentation/System/Conceptual/ManPages_iPhoneOS/man3/posix_spawnattr_setflags.3.html
#define POSIX_SPAWN_CLOEXEC_DEFAULT 0x4000
