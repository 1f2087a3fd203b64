// fcntl.h as the C library has it, plus what macOS adds (macOS SDK, usr/include/sys/fcntl.h).
#pragma once

#include_next <fcntl.h>

// fsync, then the drive is asked to write its own cache to permanent storage.
// https://developer.apple.com/library/archive/documentation/System/Conceptual/ManPages_iPhoneOS/man2/fcntl.2.html
#define F_FULLFSYNC 51
