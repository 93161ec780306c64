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

// A key set up once for many MACs: the hash states after the key's inner
// and outer blocks. Each MAC under it starts from copies of the two, so the
// key's blocks are hashed once rather than once per message (PBKDF2 runs
// thousands of MACs under one password). No use changes the key; its owner
// wipes it when done with the matching wipe function.
struct HMAC_SHA1_KEY {
  SHA1_CTX inner;  // after the block key XOR 0x36
  SHA1_CTX outer;  // after the block key XOR 0x5C
};

struct HMAC_MD5_KEY {
  MD5_CTX inner;
  MD5_CTX outer;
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

// The keyed forms. `chain` runs `rounds` MACs in a row, each of the one
// before: chain = HMAC(chain), then sum ^= chain (PBKDF2's rounds after the
// first). For SHA-1 a round is two compressions of one block built in
// place, and no call per round.
void hmac_sha1_set_key(HMAC_SHA1_KEY* key, const uint8_t* bytes, int length);
void hmac_sha1_keyed(const HMAC_SHA1_KEY* key, uint8_t mac[20], const uint8_t* data, uint32_t length);
void hmac_sha1_keyed_chain(const HMAC_SHA1_KEY* key, uint8_t chain[20], uint8_t sum[20], uint32_t rounds);
void hmac_sha1_key_wipe(HMAC_SHA1_KEY* key);

void hmac_md5_set_key(HMAC_MD5_KEY* key, const uint8_t* bytes, int length);
void hmac_md5_keyed(const HMAC_MD5_KEY* key, uint8_t mac[16], const uint8_t* data, uint32_t length);
void hmac_md5_keyed_chain(const HMAC_MD5_KEY* key, uint8_t chain[16], uint8_t sum[16], uint32_t rounds);
void hmac_md5_key_wipe(HMAC_MD5_KEY* key);
