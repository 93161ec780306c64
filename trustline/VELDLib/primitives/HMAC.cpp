/*
 * Implements HMAC-SHA1 and HMAC-MD5 through one template over each hash's init, update, final and
 * one-shot digest. A streaming context absorbs the inner pad at init, keeps the outer pad as bytes
 * and finishes both hashes in Finish, which then wipes the whole context. A prepared key stores
 * both padded hash states, so each MAC copies them instead of rehashing the key. SHA-1's chained
 * rounds skip the hash interface and run the compression directly on a block built in place.
 */
#include "HMAC.h"

#include <cstddef>
#include <cstring>

#include "internal/ShaBlocks.h"
#include "internal/Words.h"

using namespace primitives_internal;

// inner must come first and outerKey must follow it directly; a change to either struct fails the
// build.
static_assert(offsetof(HMAC_SHA1_CTX, inner) == 0 && offsetof(HMAC_SHA1_CTX, outerKey) == sizeof(SHA1_CTX),
              "HMAC-SHA1 context layout is fixed");
static_assert(offsetof(HMAC_MD5_CTX, inner) == 0 && offsetof(HMAC_MD5_CTX, outerKey) == sizeof(MD5_CTX),
              "HMAC-MD5 context layout is fixed");

namespace {

constexpr size_t kBlockSize = 64;

// The one HMAC construction over a digest's operations.
template <typename Context, typename Key, typename HashContext, size_t kDigestSize, void (*Init)(HashContext*),
          void (*Update)(HashContext*, const uint8_t*, uint32_t), void (*Final)(HashContext*, uint8_t*),
          void (*Digest)(uint8_t*, const uint8_t*, uint32_t)>
struct Hmac {
  // The key as one block: its digest when longer than a block, then zeros.
  static void KeyBlock(uint8_t block[kBlockSize], const uint8_t* key, int keyLength) {
    // The zero fill is the key padding. A negative length is clamped to 0, which gives an all-zero
    // block.
    std::memset(block, 0, kBlockSize);
    size_t n = keyLength > 0 ? size_t(keyLength) : 0;
    // A key longer than a block is replaced by its digest in the first kDigestSize bytes; for
    // SHA-1 a 100-byte key becomes 20 digest bytes and 44 zeros.
    if (n > kBlockSize)
      Digest(block, key, uint32_t(n));
    else if (n > 0)
      std::memcpy(block, key, n);
  }

  // A fresh hash that has taken in the key block XOR `pad`.
  static void Absorb(HashContext* hash, const uint8_t block[kBlockSize], uint8_t pad) {
    uint8_t padded[kBlockSize];
    for (size_t i = 0; i < kBlockSize; ++i) padded[i] = block[i] ^ pad;
    Init(hash);
    Update(hash, padded, kBlockSize);
    Wipe(padded, sizeof padded);
  }

  static void Start(Context* ctx, const uint8_t* key, int keyLength) {
    uint8_t block[kBlockSize];
    KeyBlock(block, key, keyLength);
    // The outer pad is stored now so that Finish needs no key.
    for (size_t i = 0; i < kBlockSize; ++i) ctx->outerKey[i] = block[i] ^ 0x5C;
    Absorb(&ctx->inner, block, 0x36);
    Wipe(block, sizeof block);
  }

  static void Finish(Context* ctx, uint8_t* mac) {
    uint8_t inner[kDigestSize];
    Final(&ctx->inner, inner);
    // The finished inner context is initialised again and reused for the outer hash.
    Init(&ctx->inner);
    Update(&ctx->inner, ctx->outerKey, kBlockSize);
    Update(&ctx->inner, inner, kDigestSize);
    Final(&ctx->inner, mac);
    Wipe(inner, sizeof inner);
    // The whole context is wiped, so it must be started again before any further use.
    Wipe(ctx, sizeof *ctx);
  }

  static void OneShot(uint8_t* mac, const uint8_t* key, int keyLength, const uint8_t* data, uint32_t length) {
    Context ctx;
    Start(&ctx, key, keyLength);
    Update(&ctx.inner, data, length);
    Finish(&ctx, mac);
  }

  static void SetKey(Key* key, const uint8_t* bytes, int length) {
    *key = Key{};
    uint8_t block[kBlockSize];
    KeyBlock(block, bytes, length);
    // Both states come from the same block, so the key's bytes are not needed after this point.
    Absorb(&key->inner, block, 0x36);
    Absorb(&key->outer, block, 0x5C);
    Wipe(block, sizeof block);
  }

  // `mac` may be `data`.
  static void Keyed(const Key* key, uint8_t* mac, const uint8_t* data, uint32_t length) {
    // Hashing a copy leaves the key unchanged. All of data is absorbed before mac is written,
    // which is why mac may alias data.
    HashContext hash = key->inner;
    uint8_t inner[kDigestSize];
    Update(&hash, data, length);
    Final(&hash, inner);
    hash = key->outer;
    Update(&hash, inner, kDigestSize);
    Final(&hash, mac);
    Wipe(inner, sizeof inner);
    Wipe(&hash, sizeof hash);
  }

  static void Chain(const Key* key, uint8_t* chain, uint8_t* sum, uint32_t rounds) {
    for (; rounds > 0; --rounds) {
      // chain is both message and result, so each round MACs the previous round's output.
      Keyed(key, chain, chain, kDigestSize);
      for (size_t i = 0; i < kDigestSize; ++i) sum[i] ^= chain[i];
    }
  }
};

using HmacSha1 =
    Hmac<HMAC_SHA1_CTX, HMAC_SHA1_KEY, SHA1_CTX, 20, sha1_init, sha1_update, sha1_final, sha1_digest>;
using HmacMd5 = Hmac<HMAC_MD5_CTX, HMAC_MD5_KEY, MD5_CTX, 16, md5_init, md5_update, md5_final, md5_digest>;

// HMAC-SHA1 rounds straight on the compression. Both hashes of a round
// take one block after the key's: 20 message bytes, the 0x80 byte, zeros
// and the bit length of 84 bytes. The block is built once and only its
// first 20 bytes change; each hash starts from a copy of the key's state.
void Sha1Chain(const HMAC_SHA1_KEY* key, uint8_t chain[20], uint8_t sum[20], uint32_t rounds) {
  // The 84-byte message (key block plus 20) is 672 bits, or 0x02A0, so block[62] = 0x02 and
  // block[63] = 0xA0.
  uint8_t block[64] = {};
  std::memcpy(block, chain, 20);
  block[20] = 0x80;
  block[62] = uint8_t((kBlockSize + 20) * 8 >> 8);
  block[63] = uint8_t((kBlockSize + 20) * 8);
  uint32_t total[5], state[5];
  // XOR of the big-endian words equals XOR of the bytes, so sum is kept as state words for the
  // whole loop.
  for (int i = 0; i < 5; ++i) total[i] = LoadBE32(sum + 4 * i);
  for (; rounds > 0; --rounds) {
    std::memcpy(state, key->inner.state, sizeof state);
    Sha1Compress(state, block, 1);
    // The inner digest overwrites only bytes 0..19 and becomes the outer hash's message; the
    // padding stays valid because both messages are 20 bytes.
    for (int i = 0; i < 5; ++i) StoreBE32(block + 4 * i, state[i]);
    std::memcpy(state, key->outer.state, sizeof state);
    Sha1Compress(state, block, 1);
    for (int i = 0; i < 5; ++i) {
      // The outer digest is both this round's MAC, which goes into total, and the next round's
      // message.
      StoreBE32(block + 4 * i, state[i]);
      total[i] ^= state[i];
    }
  }
  // With rounds = 0 the loop does not run, so chain and sum are written back unchanged.
  std::memcpy(chain, block, 20);
  for (int i = 0; i < 5; ++i) StoreBE32(sum + 4 * i, total[i]);
  Wipe(block, sizeof block);
  Wipe(state, sizeof state);
  Wipe(total, sizeof total);
}

}  // namespace

void hmac_sha1_init(HMAC_SHA1_CTX* ctx, const uint8_t* key, int keyLength) { HmacSha1::Start(ctx, key, keyLength); }
void hmac_sha1_update(HMAC_SHA1_CTX* ctx, const uint8_t* data, uint32_t length) {
  sha1_update(&ctx->inner, data, length);
}
void hmac_sha1_final(HMAC_SHA1_CTX* ctx, uint8_t mac[20]) { HmacSha1::Finish(ctx, mac); }
void hmac_sha1(uint8_t mac[20], const uint8_t* key, int keyLength, const uint8_t* data, uint32_t length) {
  HmacSha1::OneShot(mac, key, keyLength, data, length);
}
// For a context dropped without hmac_sha1_final, which would otherwise have wiped it.
void hmac_sha1_wipe(HMAC_SHA1_CTX* ctx) { Wipe(ctx, sizeof *ctx); }

void hmac_md5_init(HMAC_MD5_CTX* ctx, const uint8_t* key, int keyLength) { HmacMd5::Start(ctx, key, keyLength); }
void hmac_md5_update(HMAC_MD5_CTX* ctx, const uint8_t* data, uint32_t length) { md5_update(&ctx->inner, data, length); }
void hmac_md5_final(HMAC_MD5_CTX* ctx, uint8_t mac[16]) { HmacMd5::Finish(ctx, mac); }
void hmac_md5(uint8_t mac[16], const uint8_t* key, int keyLength, const uint8_t* data, uint32_t length) {
  HmacMd5::OneShot(mac, key, keyLength, data, length);
}
void hmac_md5_wipe(HMAC_MD5_CTX* ctx) { Wipe(ctx, sizeof *ctx); }

void hmac_sha1_set_key(HMAC_SHA1_KEY* key, const uint8_t* bytes, int length) { HmacSha1::SetKey(key, bytes, length); }
void hmac_sha1_keyed(const HMAC_SHA1_KEY* key, uint8_t mac[20], const uint8_t* data, uint32_t length) {
  HmacSha1::Keyed(key, mac, data, length);
}
void hmac_sha1_keyed_chain(const HMAC_SHA1_KEY* key, uint8_t chain[20], uint8_t sum[20], uint32_t rounds) {
  // SHA-1 uses the compression-level loop; MD5 below uses the generic Chain.
  Sha1Chain(key, chain, sum, rounds);
}
void hmac_sha1_key_wipe(HMAC_SHA1_KEY* key) { Wipe(key, sizeof *key); }

void hmac_md5_set_key(HMAC_MD5_KEY* key, const uint8_t* bytes, int length) { HmacMd5::SetKey(key, bytes, length); }
void hmac_md5_keyed(const HMAC_MD5_KEY* key, uint8_t mac[16], const uint8_t* data, uint32_t length) {
  HmacMd5::Keyed(key, mac, data, length);
}
void hmac_md5_keyed_chain(const HMAC_MD5_KEY* key, uint8_t chain[16], uint8_t sum[16], uint32_t rounds) {
  HmacMd5::Chain(key, chain, sum, rounds);
}
void hmac_md5_key_wipe(HMAC_MD5_KEY* key) { Wipe(key, sizeof *key); }
