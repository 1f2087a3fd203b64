// unistd.h as the C library has it, plus what macOS adds (macOS SDK, usr/include/unistd.h).
#pragma once

#include_next <unistd.h>

// confstr: the per-user temporary and cache folders.
// https://developer.apple.com/library/archive/documentation/System/Conceptual/ManPages_iPhoneOS/man3/confstr.3.html
#define _CS_DARWIN_USER_TEMP_DIR 65537
#define _CS_DARWIN_USER_CACHE_DIR 65538
