// POSIX spawn as the C library has it, plus what macOS adds (macOS SDK, usr/include/spawn.h).
#pragma once

#include_next <spawn.h>

// https://developer.apple.com/library/archive/documentation/System/Conceptual/ManPages_iPhoneOS/man3/posix_spawnattr_setflags.3.html
#define POSIX_SPAWN_CLOEXEC_DEFAULT 0x4000

// https://developer.apple.com/library/archive/documentation/System/Conceptual/ManPages_iPhoneOS/man3/posix_spawnattr_setflags.3.html
// (POSIX 2024 has it too; glibc only with _GNU_SOURCE).
#define POSIX_SPAWN_SETSID 0x0400

// The working folder of the child. POSIX 2024's name arrived in macOS 26, which deprecates the
// older _np one (macOS SDK 26, usr/include/spawn.h).
extern "C" {
__attribute__((availability(macos, introduced = 26.0))) int
posix_spawn_file_actions_addchdir(posix_spawn_file_actions_t* __restrict, const char* __restrict);
[[deprecated("first deprecated in macOS 26.0 - posix_spawn_file_actions_addchdir(3) has replaced "
             "posix_spawn_file_actions_addchdir_np(3)")]] int
posix_spawn_file_actions_addchdir_np(posix_spawn_file_actions_t* __restrict,
                                     const char* __restrict);
}
