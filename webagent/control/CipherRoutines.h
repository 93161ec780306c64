// SEED-CBC with the control's fixed IV and count padding, the byte/Base64
// forms at the routine boundary, and the sealed envelope that the printer
// lists and the selection cache are kept in. Buffers handed out here come
// from malloc/calloc; the caller releases them with FreeCipherBuffer (free).
#pragma once

#include <cstddef>
#include <cstdint>

#include "Seed.h"

// How a byte string crosses the boundary.
constexpr int kFormBytes = 0;
constexpr int kFormBase64 = 1;

// The IV of every CBC call of the control: the ASCII text "7395184620731958".
extern const unsigned char kControlIv[16];

// 0 ok; 1 key length not 16; 3 the output form could not be produced (unknown
// form, no memory, bad data arguments), *out set to null. Form 0 output is
// the ciphertext plus one zero byte (not counted); form 1 a NUL-terminated
// Base64 text.
int SeedCbcEncrypt(int form, const unsigned char* key, int key_length, const unsigned char* data,
                   int data_length, unsigned char** out, int* out_length);

// 0 ok: *out holds the whole decrypted text (padding included, as long as the
// ciphertext) and *out_length the content length. 2: key length not 16, or
// the ciphertext is empty, not whole blocks, or its padding is not 1 to 16
// bytes that all hold their count (a last byte of 0 removes nothing); *out
// null. 4: the input form could not be taken (unknown form, bad Base64, no
// memory, bad data arguments).
int SeedCbcDecrypt(int form, const unsigned char* key, int key_length, const unsigned char* data,
                   int data_length, unsigned char** out, int* out_length);

// SEED-CBC under the control's IV over a text handed in a slice at a time,
// for texts too large to copy whole (what SeedCbcEncrypt makes of the joined
// slices and the count padding, without the joined copy). Every slice but the
// last is whole blocks; Finish pads the last. The key schedule and the chain
// are wiped with the object.
class SeedCbcStream {
 public:
  explicit SeedCbcStream(const unsigned char key[16]);
  ~SeedCbcStream();
  SeedCbcStream(const SeedCbcStream&) = delete;
  SeedCbcStream& operator=(const SeedCbcStream&) = delete;
  // Enciphers `length` bytes (whole blocks) where they lie.
  void Encrypt(unsigned char* blocks, size_t length);
  // The padding after `tail` bytes (fewer than a block) of the text's end:
  // writes the pad bytes at tail[tail_length] onward (room for a whole block
  // is needed) and enciphers the last block; its length, always 16.
  size_t Finish(unsigned char* tail, size_t tail_length);

 private:
  uint32_t round_keys_[kSeedRoundKeyWords];
  unsigned char chain_[kSeedBlockSize];
};

// Form 0: a copy plus one zero byte; form 1: a NUL-terminated Base64 text,
// *out_length its character count. A null `out` produces nothing and gives 0.
// -1 on failure.
int ToOutputForm(int form, const unsigned char* bytes, int length, unsigned char** out,
                 int* out_length);

// Form 0 hands `data` itself back (no copy); form 1 decodes into a new buffer
// of `length` bytes. -1 on a null `out`, an unknown form, bad Base64 or no
// memory.
int FromInputForm(int form, const unsigned char* data, int length, unsigned char** out,
                  int* out_length);
// Releases what FromInputForm made (only form 1 made anything).
void FreeInputForm(int form, unsigned char* buffer);

void FreeCipherBuffer(void* buffer);

// The 16-byte key of the sealed envelope. The setting
// HKEY_LOCAL_MACHINE\Software\NVL\WebAgent "ListKey" (REG_BINARY, 16 bytes)
// replaces the built-in value; false when that setting is present but not 16
// bytes of binary.
bool BuildListKey(unsigned char key[16]);

// 0 ok, *out the raw envelope; 1 failure.
int SealWithListKey(const unsigned char* content, int length, unsigned char** out, int* out_length);
// 0 ok, *out exactly the content (no terminator); 2 the decryption failed
// (including an opened text shorter than the check value); 5 the check value
// differs.
int OpenWithListKey(const unsigned char* envelope, int length, unsigned char** out, int* out_length);
// The same under a given 16-byte key (a site's own, for the sealing tool).
int SealWithKey(const unsigned char key[16], const unsigned char* content, int length, unsigned char** out,
                int* out_length);
int OpenWithKey(const unsigned char key[16], const unsigned char* envelope, int length, unsigned char** out,
                int* out_length);
