// HMAC (RFC 2104) over SHA-1 and over MD5.
//
// The contexts hold key material (the outer key block, and the inner hash
// keyed with the inner block): the final step and the one-shot forms wipe
// it, and an owner that drops a context without its final step calls the
// matching wipe function.
#pragma once

#include <cstdint>

#include "MD5.h"
#include "SHA1.h"

struct HMAC_SHA1_CTX {
  SHA1_CTX inner;        // the inner hash, keyed with key XOR 0x36
  uint8_t outerKey[64];  // key XOR 0x5C
};

struct HMAC_MD5_CTX {
  MD5_CTX inner;
  uint8_t outerKey[64];
};

// Keys longer than 64 bytes are replaced by their digest. A negative key
// length counts as an empty key.
void hmac_sha1_init(HMAC_SHA1_CTX* ctx, const uint8_t* key, int keyLength);
void hmac_sha1_update(HMAC_SHA1_CTX* ctx, const uint8_t* data, uint32_t length);
void hmac_sha1_final(HMAC_SHA1_CTX* ctx, uint8_t mac[20]);
void hmac_sha1(uint8_t mac[20], const uint8_t* key, int keyLength, const uint8_t* data, uint32_t length);
void hmac_sha1_wipe(HMAC_SHA1_CTX* ctx);

void hmac_md5_init(HMAC_MD5_CTX* ctx, const uint8_t* key, int keyLength);
void hmac_md5_update(HMAC_MD5_CTX* ctx, const uint8_t* data, uint32_t length);
void hmac_md5_final(HMAC_MD5_CTX* ctx, uint8_t mac[16]);
void hmac_md5(uint8_t mac[16], const uint8_t* key, int keyLength, const uint8_t* data, uint32_t length);
void hmac_md5_wipe(HMAC_MD5_CTX* ctx);
