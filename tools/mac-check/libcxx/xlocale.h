// xlocale.h as the Mac has it: the C library's functions with an explicit locale, which LLVM's
// libc++ calls on Apple systems. glibc has POSIX's locale objects (<locale.h>) and a few of
// these; the rest are declared here as the xlocale(3) manual page gives them.
// https://developer.apple.com/library/archive/documentation/System/Conceptual/ManPages_iPhoneOS/man3/xlocale.3.html
#pragma once

#include <ctype.h>
#include <locale.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <wchar.h>
#include <wctype.h>

// glibc makes its <ctype.h> functions with a locale macros that read the locale object; Apple's
// are functions, and accept LC_C_LOCALE (a null locale) for the C locale, as libc++ passes it.
#undef isalnum_l
#undef isalpha_l
#undef isblank_l
#undef iscntrl_l
#undef isdigit_l
#undef isgraph_l
#undef islower_l
#undef isprint_l
#undef ispunct_l
#undef isspace_l
#undef isupper_l
#undef isxdigit_l
#define LC_C_LOCALE ((locale_t)0)

#ifdef __cplusplus
extern "C" {
#endif

// xlocale(3), <xlocale/_stdlib.h>, <xlocale/_stdio.h>, <xlocale/_wchar.h>, <xlocale/_locale.h>
int ___mb_cur_max_l(locale_t);
#define MB_CUR_MAX_L(x) ((size_t)___mb_cur_max_l(x))
struct lconv* localeconv_l(locale_t);
int mbtowc_l(wchar_t*, const char*, size_t, locale_t);
float strtof_l(const char*, char**, locale_t);
double strtod_l(const char*, char**, locale_t);
long double strtold_l(const char*, char**, locale_t);
long long strtoll_l(const char*, char**, int, locale_t);
unsigned long long strtoull_l(const char*, char**, int, locale_t);
int snprintf_l(char*, size_t, locale_t, const char*, ...);
int asprintf_l(char**, locale_t, const char*, ...);
int sscanf_l(const char*, locale_t, const char*, ...);
wint_t btowc_l(int, locale_t);
int wctob_l(wint_t, locale_t);
size_t mbrlen_l(const char*, size_t, mbstate_t*, locale_t);
size_t mbrtowc_l(wchar_t*, const char*, size_t, mbstate_t*, locale_t);
size_t mbsrtowcs_l(wchar_t*, const char**, size_t, mbstate_t*, locale_t);
size_t mbsnrtowcs_l(wchar_t*, const char**, size_t, size_t, mbstate_t*, locale_t);
size_t wcrtomb_l(char*, wchar_t, mbstate_t*, locale_t);
size_t wcsnrtombs_l(char*, const wchar_t**, size_t, size_t, mbstate_t*, locale_t);

#ifdef __cplusplus
}
#endif
