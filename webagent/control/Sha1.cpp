/*
 * Computes a SHA-1 digest in one call. Whole 64-byte blocks are compressed straight from the
 * input, then the remainder is padded in a local buffer of one or two blocks and compressed last.
 * Compress updates the five-word state in place.
 */
#include "Sha1.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "ByteIO.h"

namespace {

inline uint32_t Rotl(uint32_t x, int n) { return x << n | x >> (32 - n); }

void Compress(uint32_t h[5], const unsigned char block[64]) {
  uint32_t w[80];
  for (int t = 0; t < 16; ++t) w[t] = byteio::LoadU32(block + 4 * t);
  for (int t = 16; t < 80; ++t) w[t] = Rotl(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
  uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
  for (int t = 0; t < 80; ++t) {
    uint32_t f, k;
    if (t < 20) {
      f = (b & c) | (~b & d);
      k = 0x5A827999;
    } else if (t < 40) {
      f = b ^ c ^ d;
      k = 0x6ED9EBA1;
    } else if (t < 60) {
      f = (b & c) | (b & d) | (c & d);
      k = 0x8F1BBCDC;
    } else {
      f = b ^ c ^ d;
      k = 0xCA62C1D6;
    }
    const uint32_t temp = Rotl(a, 5) + f + e + w[t] + k;
    e = d;
    d = c;
    c = Rotl(b, 30);
    b = a;
    a = temp;
  }
  h[0] += a;
  h[1] += b;
  h[2] += c;
  h[3] += d;
  h[4] += e;
}

}  // namespace

void Sha1Digest(unsigned char digest[kSha1DigestSize], const unsigned char* data, int length) {
  uint32_t h[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
  const size_t n = (data && length > 0) ? static_cast<size_t>(length) : 0;
  size_t off = 0;
  // `off` never passes `n`, so the unsigned difference cannot wrap.
  for (; n - off >= 64; off += 64) Compress(h, data + off);
  unsigned char tail[128] = {};
  const size_t rest = n - off;
  if (rest) std::memcpy(tail, data + off, rest);
  tail[rest] = 0x80;
  // With rest = 55 the 0x80 goes at 55 and the bit count fills 56..63: one block. With rest = 56
  // there is no room for the eight-byte count, so it moves to 120..127 and two blocks are
  // compressed.
  const size_t tail_len = rest < 56 ? 64 : 128;
  const uint64_t bits = static_cast<uint64_t>(n) * 8;
  byteio::StoreU64(tail + tail_len - 8, bits);
  Compress(h, tail);
  if (tail_len == 128) Compress(h, tail + 64);
  for (int i = 0; i < 5; ++i) byteio::StoreU32(digest + 4 * i, h[i]);
}
