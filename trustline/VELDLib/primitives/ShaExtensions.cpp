// SHA-1 and SHA-256 block functions on the x86 SHA extensions.
//
// Every function here carries its own target attribute instead of the file
// being built with -msha: the rest of the library stays runnable on any
// x86-64, and no inline function from a shared header can be emitted here
// with instructions the processor may lack. They run only after
// ShaExtensionsSupported() said yes.
#include "internal/ShaBlocks.h"

#if PRIMITIVES_SHA_EXTENSIONS

#include <immintrin.h>

#include <utility>

#define SHA_EXTENSIONS_CODE __attribute__((target("sha,ssse3,sse4.1")))
#define SHA_EXTENSIONS_STEP __attribute__((target("sha,ssse3,sse4.1"), always_inline)) inline

namespace primitives_internal {
namespace {

using WordSet = __m128i[4];  // four vectors of four message words, used as a ring

// Sixteen message bytes as four big-endian words. SHA-1's instructions
// want the first word in the top lane, SHA-256's in the bottom one.
SHA_EXTENSIONS_STEP __m128i LoadWordsFirstOnTop(const uint8_t* p) {
  const __m128i order = _mm_set_epi64x(0x0001020304050607, 0x08090a0b0c0d0e0f);
  return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), order);
}
SHA_EXTENSIONS_STEP __m128i LoadWordsFirstAtBottom(const uint8_t* p) {
  const __m128i order = _mm_set_epi64x(0x0c0d0e0f08090a0b, 0x0405060700010203);
  return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), order);
}

// SHA-1 steps 4g to 4g+3. From group 4 on, the words of group g take the
// ring slot of group g-4 (W[t-16]); the steps themselves use the function
// and constant of each twenty, chosen by the last operand of SHA1RNDS4.
// `e` enters as E plus the first word for group 0; `before` is A..D as it
// was before the previous group, which SHA1NEXTE turns into that E.
template <int g>
SHA_EXTENSIONS_STEP void Sha1Group(WordSet& w, __m128i& abcd, __m128i& before, __m128i& e) {
  if constexpr (g >= 4) {
    w[g & 3] =
        _mm_sha1msg2_epu32(_mm_xor_si128(_mm_sha1msg1_epu32(w[g & 3], w[(g + 1) & 3]), w[(g + 2) & 3]), w[(g + 3) & 3]);
  }
  if constexpr (g > 0) e = _mm_sha1nexte_epu32(before, w[g & 3]);
  before = abcd;
  abcd = _mm_sha1rnds4_epu32(abcd, e, g / 5);
}

template <size_t... g>
SHA_EXTENSIONS_STEP void Sha1Steps(std::index_sequence<g...>, WordSet& w, __m128i& abcd, __m128i& before, __m128i& e) {
  (Sha1Group<int(g)>(w, abcd, before, e), ...);
}

// SHA-256 rounds 4g to 4g+3, two at a time. SHA256RNDS2 works on the state
// split into A,B,E,F and C,D,G,H; two rounds later the old A,B,E,F are the
// new C,D,G,H, so the two registers swap roles with each call.
template <int g>
SHA_EXTENSIONS_STEP void Sha256Group(WordSet& w, __m128i& abef, __m128i& cdgh) {
  if constexpr (g >= 4) {
    // W[t-16] + s0(W[t-15]), then + W[t-7], then + s1(W[t-2]).
    const __m128i sevenBack = _mm_alignr_epi8(w[(g + 3) & 3], w[(g + 2) & 3], 4);
    w[g & 3] =
        _mm_sha256msg2_epu32(_mm_add_epi32(_mm_sha256msg1_epu32(w[g & 3], w[(g + 1) & 3]), sevenBack), w[(g + 3) & 3]);
  }
  const __m128i k = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kSha256RoundConstants + 4 * g));
  const __m128i wk = _mm_add_epi32(w[g & 3], k);
  cdgh = _mm_sha256rnds2_epu32(cdgh, abef, wk);
  abef = _mm_sha256rnds2_epu32(abef, cdgh, _mm_shuffle_epi32(wk, 0x0E));
}

template <size_t... g>
SHA_EXTENSIONS_STEP void Sha256Rounds(std::index_sequence<g...>, WordSet& w, __m128i& abef, __m128i& cdgh) {
  (Sha256Group<int(g)>(w, abef, cdgh), ...);
}

}  // namespace

SHA_EXTENSIONS_CODE void Sha1BlocksWithExtensions(uint32_t state[5], const uint8_t* data, size_t blocks) {
  // A in the top lane of one register, E alone in the top lane of another.
  __m128i abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0x1B);
  __m128i e0 = _mm_set_epi32(int(state[4]), 0, 0, 0);
  for (; blocks > 0; --blocks, data += 64) {
    const __m128i abcdBefore = abcd, e0Before = e0;
    WordSet w = {LoadWordsFirstOnTop(data), LoadWordsFirstOnTop(data + 16), LoadWordsFirstOnTop(data + 32),
                 LoadWordsFirstOnTop(data + 48)};
    __m128i e = _mm_add_epi32(e0, w[0]), before = abcd;
    Sha1Steps(std::make_index_sequence<20>(), w, abcd, before, e);
    // E after the last group is A from before it, rotated; SHA1NEXTE adds
    // it to the saved E as it would to a message word.
    e0 = _mm_sha1nexte_epu32(before, e0Before);
    abcd = _mm_add_epi32(abcd, abcdBefore);
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_shuffle_epi32(abcd, 0x1B));
  state[4] = uint32_t(_mm_extract_epi32(e0, 3));
}

SHA_EXTENSIONS_CODE void Sha256BlocksWithExtensions(uint32_t state[8], const uint8_t* data, size_t blocks) {
  // H0..H7 regrouped as A,B,E,F and C,D,G,H (names from the top lane down),
  // and back at the end.
  const __m128i dcba = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state));
  const __m128i hgfe = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4));
  const __m128i cdab = _mm_shuffle_epi32(dcba, 0xB1);
  const __m128i efgh = _mm_shuffle_epi32(hgfe, 0x1B);
  __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
  __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xF0);
  for (; blocks > 0; --blocks, data += 64) {
    const __m128i abefBefore = abef, cdghBefore = cdgh;
    WordSet w = {LoadWordsFirstAtBottom(data), LoadWordsFirstAtBottom(data + 16), LoadWordsFirstAtBottom(data + 32),
                 LoadWordsFirstAtBottom(data + 48)};
    Sha256Rounds(std::make_index_sequence<16>(), w, abef, cdgh);
    abef = _mm_add_epi32(abef, abefBefore);
    cdgh = _mm_add_epi32(cdgh, cdghBefore);
  }
  const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
  const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_blend_epi16(feba, dchg, 0xF0));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), _mm_alignr_epi8(dchg, feba, 8));
}

}  // namespace primitives_internal

#endif
