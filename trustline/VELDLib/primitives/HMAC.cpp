#include "HMAC.h"

#include <cstddef>
#include <cstring>

#include "internal/Words.h"

using primitives_internal::Wipe;

static_assert(offsetof(HMAC_SHA1_CTX, inner) == 0 && offsetof(HMAC_SHA1_CTX, outerKey) == sizeof(SHA1_CTX),
              "HMAC-SHA1 context layout is fixed");
static_assert(offsetof(HMAC_MD5_CTX, inner) == 0 && offsetof(HMAC_MD5_CTX, outerKey) == sizeof(MD5_CTX),
              "HMAC-MD5 context layout is fixed");

namespace {

constexpr size_t kBlockSize = 64;

// The one HMAC construction over a digest's operations.
template <typename Context, typename HashContext, size_t kDigestSize, void (*Init)(HashContext*),
          void (*Update)(HashContext*, const uint8_t*, uint32_t), void (*Final)(HashContext*, uint8_t*),
          void (*Digest)(uint8_t*, const uint8_t*, uint32_t)>
struct Hmac {
  static void Start(Context* ctx, const uint8_t* key, int keyLength) {
    uint8_t block[kBlockSize] = {};
    size_t n = keyLength > 0 ? size_t(keyLength) : 0;
    if (n > kBlockSize)
      Digest(block, key, uint32_t(n));
    else if (n > 0)
      std::memcpy(block, key, n);
    for (size_t i = 0; i < kBlockSize; ++i) ctx->outerKey[i] = block[i] ^ 0x5C;
    for (size_t i = 0; i < kBlockSize; ++i) block[i] ^= 0x36;
    Init(&ctx->inner);
    Update(&ctx->inner, block, kBlockSize);
    Wipe(block, sizeof block);
  }

  static void Finish(Context* ctx, uint8_t* mac) {
    uint8_t inner[kDigestSize];
    Final(&ctx->inner, inner);
    Init(&ctx->inner);
    Update(&ctx->inner, ctx->outerKey, kBlockSize);
    Update(&ctx->inner, inner, kDigestSize);
    Final(&ctx->inner, mac);
    Wipe(inner, sizeof inner);
    Wipe(ctx, sizeof *ctx);
  }

  static void OneShot(uint8_t* mac, const uint8_t* key, int keyLength, const uint8_t* data, uint32_t length) {
    Context ctx;
    Start(&ctx, key, keyLength);
    Update(&ctx.inner, data, length);
    Finish(&ctx, mac);
  }
};

using HmacSha1 = Hmac<HMAC_SHA1_CTX, SHA1_CTX, 20, sha1_init, sha1_update, sha1_final, sha1_digest>;
using HmacMd5 = Hmac<HMAC_MD5_CTX, MD5_CTX, 16, md5_init, md5_update, md5_final, md5_digest>;

}  // namespace

void hmac_sha1_init(HMAC_SHA1_CTX* ctx, const uint8_t* key, int keyLength) { HmacSha1::Start(ctx, key, keyLength); }
void hmac_sha1_update(HMAC_SHA1_CTX* ctx, const uint8_t* data, uint32_t length) {
  sha1_update(&ctx->inner, data, length);
}
void hmac_sha1_final(HMAC_SHA1_CTX* ctx, uint8_t mac[20]) { HmacSha1::Finish(ctx, mac); }
void hmac_sha1(uint8_t mac[20], const uint8_t* key, int keyLength, const uint8_t* data, uint32_t length) {
  HmacSha1::OneShot(mac, key, keyLength, data, length);
}
void hmac_sha1_wipe(HMAC_SHA1_CTX* ctx) { Wipe(ctx, sizeof *ctx); }

void hmac_md5_init(HMAC_MD5_CTX* ctx, const uint8_t* key, int keyLength) { HmacMd5::Start(ctx, key, keyLength); }
void hmac_md5_update(HMAC_MD5_CTX* ctx, const uint8_t* data, uint32_t length) { md5_update(&ctx->inner, data, length); }
void hmac_md5_final(HMAC_MD5_CTX* ctx, uint8_t mac[16]) { HmacMd5::Finish(ctx, mac); }
void hmac_md5(uint8_t mac[16], const uint8_t* key, int keyLength, const uint8_t* data, uint32_t length) {
  HmacMd5::OneShot(mac, key, keyLength, data, length);
}
void hmac_md5_wipe(HMAC_MD5_CTX* ctx) { Wipe(ctx, sizeof *ctx); }
