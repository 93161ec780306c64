/*
 * Sets up the RC4 permutation from a key and XORs data with the keystream it yields. The context
 * carries the indices and the permutation from one call to the next, so the key schedule must run
 * before any Crypt call.
 */
#include "RC4.h"

int RC4_KeySchedule(RC4_KeyContext* context, const uint8_t* key, size_t keyLength) {
  if (keyLength == 0) return -1;
  uint32_t* s = context->S;
  for (uint32_t n = 0; n < 256; ++n) s[n] = n;
  context->i = 0;
  context->j = 0;
  uint32_t k = 0;
  size_t p = 0;
  for (uint32_t n = 0; n < 256; ++n) {
    k = (k + key[p] + s[n]) & 0xff;
    uint32_t t = s[n];
    s[n] = s[k];
    s[k] = t;
    // The key repeats cyclically. A 5-byte key feeds key[0] at n = 0, 5, ..., 255, which is 52
    // times.
    if (++p == keyLength) p = 0;
  }
  return 1;
}

void RC4_Crypt(RC4_KeyContext* context, uint8_t* out, const uint8_t* in, size_t length) {
  uint32_t* s = context->S;
  // Masking keeps stored indices above 255 from reaching outside S.
  uint32_t i = context->i & 0xff;
  uint32_t j = context->j & 0xff;
  auto step = [&](size_t n) {
    i = (i + 1) & 0xff;
    uint32_t si = s[i];
    j = (j + si) & 0xff;
    uint32_t sj = s[j];
    s[i] = sj;
    s[j] = si;
    out[n] = uint8_t(in[n] ^ s[(si + sj) & 0xff]);
  };
  size_t n = 0;
  // Twelve bytes per pass keeps the loop overhead off the byte work.
  for (; n + 12 <= length; n += 12) {
    step(n);
    step(n + 1);
    step(n + 2);
    step(n + 3);
    step(n + 4);
    step(n + 5);
    step(n + 6);
    step(n + 7);
    step(n + 8);
    step(n + 9);
    step(n + 10);
    step(n + 11);
  }
  for (; n < length; ++n) step(n);
  context->i = i;
  context->j = j;
}
