// Forced in front of every source mac-check compiles. Debian's arm64 glibc and libstdc++
// headers stand in for the Mac's C and C++ libraries: the same standards on the same kind of
// machine. This file makes glibc show what the Mac's headers show, and linux-only.h takes
// away what only Linux has.
#pragma once

// clang predefines these as nullability keywords for Apple targets; glibc names macros so.
#undef __nonnull
#undef __nullable

// The Mac's headers declare everything by default (_DARWIN_C_SOURCE); glibc does with
// _GNU_SOURCE, which libstdc++ needs as well.
#define _GNU_SOURCE 1

#include "linux-only.h"
