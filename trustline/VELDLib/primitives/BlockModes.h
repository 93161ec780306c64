// ECB, CBC, CFB and OFB over the block ciphers.
//
// Every function takes the cipher's key context, the output, the input and
// the length in bytes; CBC, CFB and OFB also take the IV buffer (one block),
// which holds the chaining value on entry and receives the new one on exit,
// so consecutive calls continue one chain. CFB and OFB take the feedback
// width in bytes (1 to the block size) and use the cipher's encryption
// direction both ways.
//
// Each returns BLOCKMODE_SUCCESS, or BLOCKMODE_BAD_LENGTH without touching
// any buffer when the length is not a whole number of blocks (ECB, CBC) or
// of feedback units (CFB, OFB), or the feedback width is out of range.
// Input and output must not overlap unless they are the same buffer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ARIA.h"
#include "DES.h"
#include "RC2.h"
#include "SEED.h"

enum : int {
  BLOCKMODE_SUCCESS = 0,
  BLOCKMODE_BAD_LENGTH = 1,
};

int DES_ECBEncrypt(const DES_KeyContext* key, uint8_t* out, const uint8_t* in, size_t length);
int DES_ECBDecrypt(const DES_KeyContext* key, uint8_t* out, const uint8_t* in, size_t length);
int DES_CBCEncrypt(const DES_KeyContext* key, uint8_t* out, const uint8_t* in, size_t length,
                   uint8_t* iv);
int DES_CBCDecrypt(const DES_KeyContext* key, uint8_t* out, const uint8_t* in, size_t length,
                   uint8_t* iv);
int DES_CFBEncrypt(const DES_KeyContext* key, uint8_t* out, const uint8_t* in, size_t length,
                   uint8_t* iv, size_t feedbackBytes);
int DES_CFBDecrypt(const DES_KeyContext* key, uint8_t* out, const uint8_t* in, size_t length,
                   uint8_t* iv, size_t feedbackBytes);
// Output feedback: encryption and decryption are one operation.
int DES_OFBCrypt(const DES_KeyContext* key, uint8_t* out, const uint8_t* in, size_t length,
                 uint8_t* iv, size_t feedbackBytes);
int DES_OFBEncrypt(const DES_KeyContext* key, uint8_t* out, const uint8_t* in, size_t length,
                   uint8_t* iv, size_t feedbackBytes);
int DES_OFBDecrypt(const DES_KeyContext* key, uint8_t* out, const uint8_t* in, size_t length,
                   uint8_t* iv, size_t feedbackBytes);

int TDES_ECBEncrypt(const TDES_KeyContext* key, uint8_t* out, const uint8_t* in, size_t length);
int TDES_ECBDecrypt(const TDES_KeyContext* key, uint8_t* out, const uint8_t* in, size_t length);
int TDES_CBCEncrypt(const TDES_KeyContext* key, uint8_t* out, const uint8_t* in, size_t length,
                    uint8_t* iv);
int TDES_CBCDecrypt(const TDES_KeyContext* key, uint8_t* out, const uint8_t* in, size_t length,
                    uint8_t* iv);
int TDES_CFBEncrypt(const TDES_KeyContext* key, uint8_t* out, const uint8_t* in, size_t length,
                    uint8_t* iv, size_t feedbackBytes);
int TDES_CFBDecrypt(const TDES_KeyContext* key, uint8_t* out, const uint8_t* in, size_t length,
                    uint8_t* iv, size_t feedbackBytes);

int RC2_ECBEncrypt(const RC2_KeyContext* key, uint8_t* out, const uint8_t* in, size_t length);
int RC2_ECBDecrypt(const RC2_KeyContext* key, uint8_t* out, const uint8_t* in, size_t length);
int RC2_CBCEncrypt(const RC2_KeyContext* key, uint8_t* out, const uint8_t* in, size_t length,
                   uint8_t* iv);
int RC2_CBCDecrypt(const RC2_KeyContext* key, uint8_t* out, const uint8_t* in, size_t length,
                   uint8_t* iv);
int RC2_CFBEncrypt(const RC2_KeyContext* key, uint8_t* out, const uint8_t* in, size_t length,
                   uint8_t* iv, size_t feedbackBytes);
int RC2_CFBDecrypt(const RC2_KeyContext* key, uint8_t* out, const uint8_t* in, size_t length,
                   uint8_t* iv, size_t feedbackBytes);

int SEED_ECBEncrypt(const SEED_KeyContext* key, uint8_t* out, const uint8_t* in, size_t length);
int SEED_ECBDecrypt(const SEED_KeyContext* key, uint8_t* out, const uint8_t* in, size_t length);
int SEED_CBCEncrypt(const SEED_KeyContext* key, uint8_t* out, const uint8_t* in, size_t length,
                    uint8_t* iv);
int SEED_CBCDecrypt(const SEED_KeyContext* key, uint8_t* out, const uint8_t* in, size_t length,
                    uint8_t* iv);
int SEED_CFBEncrypt(const SEED_KeyContext* key, uint8_t* out, const uint8_t* in, size_t length,
                    uint8_t* iv, size_t feedbackBytes);
int SEED_CFBDecrypt(const SEED_KeyContext* key, uint8_t* out, const uint8_t* in, size_t length,
                    uint8_t* iv, size_t feedbackBytes);

int ARIA_ECBEncrypt(const ARIA_KeyContext* key, uint8_t* out, const uint8_t* in, size_t length);
int ARIA_ECBDecrypt(const ARIA_KeyContext* key, uint8_t* out, const uint8_t* in, size_t length);
int ARIA_CBCEncrypt(const ARIA_KeyContext* key, uint8_t* out, const uint8_t* in, size_t length,
                    uint8_t* iv);
int ARIA_CBCDecrypt(const ARIA_KeyContext* key, uint8_t* out, const uint8_t* in, size_t length,
                    uint8_t* iv);

// One cipher's mode functions, for code that picks them by mode; the modes
// a cipher lacks are null.
template <class Key>
struct BlockModeSet {
  int (*ecbEncrypt)(const Key*, uint8_t*, const uint8_t*, size_t);
  int (*ecbDecrypt)(const Key*, uint8_t*, const uint8_t*, size_t);
  int (*cbcEncrypt)(const Key*, uint8_t*, const uint8_t*, size_t, uint8_t*);
  int (*cbcDecrypt)(const Key*, uint8_t*, const uint8_t*, size_t, uint8_t*);
  int (*cfbEncrypt)(const Key*, uint8_t*, const uint8_t*, size_t, uint8_t*, size_t);
  int (*cfbDecrypt)(const Key*, uint8_t*, const uint8_t*, size_t, uint8_t*, size_t);
  int (*ofbEncrypt)(const Key*, uint8_t*, const uint8_t*, size_t, uint8_t*, size_t);
  int (*ofbDecrypt)(const Key*, uint8_t*, const uint8_t*, size_t, uint8_t*, size_t);
};
