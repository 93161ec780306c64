#include "ARIA.h"

#include <cstring>

#include "internal/Words.h"

namespace {

using primitives_internal::LoadBE32;
using primitives_internal::RotateRight;
using primitives_internal::StoreBE32;
using primitives_internal::Wipe;

#include "ARIATables.inc"

// The round helpers are used by the key schedule too, which tempts the
// compiler to call them out of line; in the block function that would pass
// the state through memory on every round.
#define ARIA_ROUND_INLINE inline __attribute__((always_inline))

// Bytes (a, b, c, d) to (b, a, d, c), in two steps rather than masks and
// shifts: the round is a dependency chain.
ARIA_ROUND_INLINE uint32_t SwapBytePairs(uint32_t x) {
  return RotateRight(__builtin_bswap32(x), 16);
}

// The four 32-bit words of one 128-bit state, the first word holding bytes
// 0-3 most significant first.
struct State {
  uint32_t w[4];
};

// Each table lookup yields the S-box value in three bytes of the word, so the
// four lookups of a word give every output byte the sum of the other three
// substituted bytes of its group. Word mixing (Mix), a byte permutation
// inside words (Permute) and word mixing again complete the diffusion layer.
// The rounds work on four named words: kept apart, they stay in registers.
//
// Word mixing: with s the XOR of all four words, (t0, t1, t2, t3) becomes
// (s^t3, s^t1, s^t2, s^t0). Forming s first takes three XOR levels where the
// plain in-place sequence of six XORs takes four.
ARIA_ROUND_INLINE void Mix(uint32_t& t0, uint32_t& t1, uint32_t& t2, uint32_t& t3) {
  const uint32_t s = (t0 ^ t1) ^ (t2 ^ t3);
  const uint32_t n0 = s ^ t3;
  t3 = s ^ t0;
  t0 = n0;
  t1 ^= s;
  t2 ^= s;
}

ARIA_ROUND_INLINE void Permute(uint32_t& a, uint32_t& b, uint32_t& c) {
  a = SwapBytePairs(a);
  b = RotateRight(b, 16);
  c = __builtin_bswap32(c);
}

ARIA_ROUND_INLINE uint32_t Bytes(const uint32_t* t0, const uint32_t* t1, const uint32_t* t2,
                      const uint32_t* t3, uint32_t x) {
  return t0[x >> 24] ^ t1[(x >> 16) & 0xff] ^ t2[(x >> 8) & 0xff] ^ t3[x & 0xff];
}

// The second mixing step also adds the next round's key `n`: XORed into the
// words while their sum is still being formed, it costs the round no step.
ARIA_ROUND_INLINE void MixAndKey(uint32_t& t0, uint32_t& t1, uint32_t& t2, uint32_t& t3,
                                 const uint32_t* n) {
  const uint32_t s = (t0 ^ t1) ^ (t2 ^ t3);
  const uint32_t n0 = s ^ (t3 ^ n[0]);
  t3 = s ^ (t0 ^ n[3]);
  t0 = n0;
  t1 = s ^ (t1 ^ n[1]);
  t2 = s ^ (t2 ^ n[2]);
}

// Odd rounds: substitution layer 1 (SB1, SB2, SB3, SB4 by byte position)
// and the diffusion layer, on words that already hold the round key; the
// next round's key `n` goes in at the end.
ARIA_ROUND_INLINE void OddRound(uint32_t& t0, uint32_t& t1, uint32_t& t2, uint32_t& t3,
                                const uint32_t* n) {
  t0 = Bytes(kS1, kS2, kX1, kX2, t0);
  t1 = Bytes(kS1, kS2, kX1, kX2, t1);
  t2 = Bytes(kS1, kS2, kX1, kX2, t2);
  t3 = Bytes(kS1, kS2, kX1, kX2, t3);
  Mix(t0, t1, t2, t3);
  Permute(t1, t2, t3);
  MixAndKey(t0, t1, t2, t3, n);
}

// Even rounds: substitution layer 2 (SB3, SB4, SB1, SB2) and diffusion; the
// lookups leave each group's bytes in half-rotated order, which the
// permutation step absorbs by working on the words in rotated roles.
ARIA_ROUND_INLINE void EvenRound(uint32_t& t0, uint32_t& t1, uint32_t& t2, uint32_t& t3,
                                 const uint32_t* n) {
  t0 = Bytes(kX1, kX2, kS1, kS2, t0);
  t1 = Bytes(kX1, kX2, kS1, kS2, t1);
  t2 = Bytes(kX1, kX2, kS1, kS2, t2);
  t3 = Bytes(kX1, kX2, kS1, kS2, t3);
  Mix(t0, t1, t2, t3);
  Permute(t3, t0, t1);
  MixAndKey(t0, t1, t2, t3, n);
}

const uint32_t kNoKey[4] = {0, 0, 0, 0};

// FO and FE of the key schedule: key, substitution, diffusion.
State KeyedOddRound(State s, const uint32_t* k) {
  for (int i = 0; i < 4; ++i) s.w[i] ^= k[i];
  OddRound(s.w[0], s.w[1], s.w[2], s.w[3], kNoKey);
  return s;
}
State KeyedEvenRound(State s, const uint32_t* k) {
  for (int i = 0; i < 4; ++i) s.w[i] ^= k[i];
  EvenRound(s.w[0], s.w[1], s.w[2], s.w[3], kNoKey);
  return s;
}

// The last round: key, substitution layer 2, key, with no diffusion. The
// single S-box byte is taken from the table word where it sits.
ARIA_ROUND_INLINE uint32_t LastBytes(uint32_t x) {
  return (kX1[x >> 24] & 0xff000000) ^ (kX2[(x >> 16) & 0xff] & 0x00ff0000) ^
         (kS1[(x >> 8) & 0xff] & 0x0000ff00) ^ (kS2[x & 0xff] & 0x000000ff);
}

// The diffusion layer alone: the lookups' spreading done arithmetically.
State Diffuse(State s) {
  for (uint32_t& w : s.w) w = RotateRight(w, 8) ^ RotateRight(w, 16) ^ RotateRight(w, 24);
  Mix(s.w[0], s.w[1], s.w[2], s.w[3]);
  Permute(s.w[1], s.w[2], s.w[3]);
  Mix(s.w[0], s.w[1], s.w[2], s.w[3]);
  return s;
}

// 128-bit rotation right by n bits (0 < n < 128) of a state.
State Rotate128Right(const State& s, int n) {
  int words = n / 32, bits = n % 32;
  State r;
  for (int i = 0; i < 4; ++i) {
    uint32_t hi = s.w[(i - words + 4) % 4];
    uint32_t lo = s.w[(i - words + 3) % 4];
    r.w[i] = bits == 0 ? hi : (hi >> bits) | (lo << (32 - bits));
  }
  return r;
}

void StoreKey(uint32_t* slot, const State& w, const State& rotated) {
  for (int i = 0; i < 4; ++i) slot[i] = w.w[i] ^ rotated.w[i];
}

void Crypt(const uint32_t (*keys)[4], int rounds, const uint8_t* in, uint8_t* out) {
  uint32_t t0 = LoadBE32(in) ^ keys[0][0], t1 = LoadBE32(in + 4) ^ keys[0][1];
  uint32_t t2 = LoadBE32(in + 8) ^ keys[0][2], t3 = LoadBE32(in + 12) ^ keys[0][3];
  OddRound(t0, t1, t2, t3, keys[1]);
  EvenRound(t0, t1, t2, t3, keys[2]);
  OddRound(t0, t1, t2, t3, keys[3]);
  EvenRound(t0, t1, t2, t3, keys[4]);
  OddRound(t0, t1, t2, t3, keys[5]);
  EvenRound(t0, t1, t2, t3, keys[6]);
  OddRound(t0, t1, t2, t3, keys[7]);
  EvenRound(t0, t1, t2, t3, keys[8]);
  OddRound(t0, t1, t2, t3, keys[9]);
  EvenRound(t0, t1, t2, t3, keys[10]);
  OddRound(t0, t1, t2, t3, keys[11]);
  if (rounds > 12) {
    EvenRound(t0, t1, t2, t3, keys[12]);
    OddRound(t0, t1, t2, t3, keys[13]);
    if (rounds > 14) {
      EvenRound(t0, t1, t2, t3, keys[14]);
      OddRound(t0, t1, t2, t3, keys[15]);
    }
  }
  // The last round's first key is already in; substitution layer 2 and the
  // final key remain.
  const uint32_t* last = keys[rounds];
  StoreBE32(out, LastBytes(t0) ^ last[0]);
  StoreBE32(out + 4, LastBytes(t1) ^ last[1]);
  StoreBE32(out + 8, LastBytes(t2) ^ last[2]);
  StoreBE32(out + 12, LastBytes(t3) ^ last[3]);
}

// (bits + 256) / 32 for the three key lengths. A context that did not come
// from the key schedule gets 12 rounds rather than an index past its keys.
int RoundsFor(int keyBits) {
  if (keyBits == 192) return 14;
  if (keyBits == 256) return 16;
  return 12;
}

}  // namespace

int ARIA_KeySchedule(ARIA_KeyContext* context, const uint8_t* key, int keyBits) {
  if (keyBits != 128 && keyBits != 192 && keyBits != 256) return -1;
  const int rounds = RoundsFor(keyBits);
  context->keyBits = keyBits;

  uint8_t right[16] = {};
  std::memcpy(right, key + 16, size_t(keyBits / 8 - 16));
  State kl{{LoadBE32(key), LoadBE32(key + 4), LoadBE32(key + 8), LoadBE32(key + 12)}};
  State kr{{LoadBE32(right), LoadBE32(right + 4), LoadBE32(right + 8), LoadBE32(right + 12)}};

  // The constants start at C1, C2 or C3 by key length and run cyclically.
  const int first = (keyBits - 128) / 64;
  const uint32_t* ck[3];
  for (int i = 0; i < 3; ++i) ck[i] = kC + 4 * ((first + i) % 3);

  State w[4];
  w[0] = kl;
  State t = KeyedOddRound(w[0], ck[0]);
  for (int i = 0; i < 4; ++i) w[1].w[i] = t.w[i] ^ kr.w[i];
  t = KeyedEvenRound(w[1], ck[1]);
  for (int i = 0; i < 4; ++i) w[2].w[i] = t.w[i] ^ w[0].w[i];
  t = KeyedOddRound(w[2], ck[2]);
  for (int i = 0; i < 4; ++i) w[3].w[i] = t.w[i] ^ w[1].w[i];

  uint32_t(*ek)[4] = context->encryptKeys;
  for (int i = 0; i < 4; ++i) {
    const State& next = w[(i + 1) % 4];
    StoreKey(ek[i], w[i], Rotate128Right(next, 19));
    StoreKey(ek[i + 4], w[i], Rotate128Right(next, 31));
    StoreKey(ek[i + 8], w[i], Rotate128Right(next, 128 - 61));
    if (i + 12 <= rounds) StoreKey(ek[i + 12], w[i], Rotate128Right(next, 128 - 31));
  }
  if (rounds == 16) StoreKey(ek[16], w[0], Rotate128Right(w[1], 128 - 19));

  // Decryption runs the encryption rounds over the keys in reverse order,
  // with the inner keys passed through the diffusion layer.
  uint32_t(*dk)[4] = context->decryptKeys;
  std::memcpy(dk[0], ek[rounds], sizeof dk[0]);
  std::memcpy(dk[rounds], ek[0], sizeof dk[0]);
  for (int i = 1; i < rounds; ++i) {
    State e{{ek[rounds - i][0], ek[rounds - i][1], ek[rounds - i][2], ek[rounds - i][3]}};
    State d = Diffuse(e);
    std::memcpy(dk[i], d.w, sizeof dk[i]);
  }

  // Only the context keeps key material.
  Wipe(right, sizeof right);
  Wipe(&kl, sizeof kl);
  Wipe(&kr, sizeof kr);
  Wipe(w, sizeof w);
  Wipe(&t, sizeof t);
  return rounds;
}

void ARIA_EncryptBlock(const ARIA_KeyContext* context, const uint8_t* in, uint8_t* out) {
  Crypt(context->encryptKeys, RoundsFor(context->keyBits), in, out);
}

void ARIA_DecryptBlock(const ARIA_KeyContext* context, const uint8_t* in, uint8_t* out) {
  Crypt(context->decryptKeys, RoundsFor(context->keyBits), in, out);
}
