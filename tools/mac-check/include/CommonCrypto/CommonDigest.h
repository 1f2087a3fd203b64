// CommonCrypto's SHA-256, as Brevane hashes the game on macOS.
// https://developer.apple.com/library/archive/documentation/System/Conceptual/ManPages_iPhoneOS/man3/CC_SHA.3cc.html
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint32_t CC_LONG;

#define CC_SHA256_DIGEST_LENGTH 32
#define CC_SHA256_BLOCK_BYTES 64

typedef struct CC_SHA256state_st {
    CC_LONG count[2];
    CC_LONG hash[8];
    CC_LONG wbuf[16];
} CC_SHA256_CTX;

extern int CC_SHA256_Init(CC_SHA256_CTX* c);
extern int CC_SHA256_Update(CC_SHA256_CTX* c, const void* data, CC_LONG len);
extern int CC_SHA256_Final(unsigned char* md, CC_SHA256_CTX* c);

#ifdef __cplusplus
}
#endif
