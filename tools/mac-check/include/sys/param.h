// sys/param.h as the C library has it, plus what macOS adds (macOS SDK, usr/include/sys/param.h).
#pragma once

#include_next <sys/param.h>

#define MAXCOMLEN 16
