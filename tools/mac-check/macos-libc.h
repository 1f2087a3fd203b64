// Forced in front of every source mac-check compiles. Debian's arm64 glibc and libstdc++
// headers stand in for the Mac's C and C++ libraries: the same standards on the same kind of
// machine. This file makes glibc show what the Mac's headers show, and linux-only.h takes
// away what only Linux has.
#pragma once

// clang predefines these as nullability keywords for Apple targets; glibc names macros so.
#undef __nonnull
#undef __nullable

// The Mac's headers declare POSIX, XSI and BSD's names by default (_DARWIN_C_SOURCE): glibc's
// nearest is POSIX 2008 with XSI and its BSD and SVID names. Not _GNU_SOURCE: it adds Linux's
// own names, and makes glibc's headers bring in others a Mac's do not (<signal.h> then
// includes all of <unistd.h>), so a file that misses an include would still pass.
#define _XOPEN_SOURCE 700
#define _DEFAULT_SOURCE 1

// (The libc++ pass has no such header: libc++ takes no extensions it is not given.)
#if defined(__cplusplus) && __has_include(<bits/c++config.h>)
#include <bits/c++config.h>
// libstdc++ waits with glibc's clock-taking extensions where glibc has them; without
// _GNU_SOURCE they are not declared, and the Mac's C++ library does without them too.
#undef _GLIBCXX_USE_PTHREAD_COND_CLOCKWAIT
#undef _GLIBCXX_USE_PTHREAD_MUTEX_CLOCKLOCK
#undef _GLIBCXX_USE_PTHREAD_RWLOCK_CLOCKLOCK
#endif

#include "linux-only.h"
