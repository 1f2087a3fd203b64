// The running program's own path.
// https://developer.apple.com/library/archive/documentation/System/Conceptual/ManPages_iPhoneOS/man3/dyld.3.html
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

extern int _NSGetExecutablePath(char* buf, uint32_t* bufsize);

#ifdef __cplusplus
}
#endif
