/*
 * Computes the DES CBC-MAC by chaining: each full 8-byte block is XORed into the chaining value,
 * which is then enciphered under the context's key schedule. update keeps up to seven leftover
 * bytes in the buffer between calls. final zero-pads them, enciphers once more, writes the
 * chaining value out and wipes the context. Calls go init, any updates, then final.
 */
#include "DESMAC.h"

#include <cstddef>
#include <cstring>

#include "internal/Words.h"

using namespace primitives_internal;

static_assert(offsetof(DESMAC_CTX, buffer) == 4 && offsetof(DESMAC_CTX, chain) == 12 &&
                  offsetof(DESMAC_CTX, key) == 20 && sizeof(DESMAC_CTX) == 148,
              "DES-MAC context layout is fixed");

namespace {

inline void Chain(DESMAC_CTX* ctx, const uint8_t* block) {
  ctx->chain[0] ^= LoadLE32(block);
  ctx->chain[1] ^= LoadLE32(block + 4);
  DES_EncryptBlock(&ctx->key, ctx->chain);
}

inline void Emit(const DESMAC_CTX* ctx, uint8_t mac[8]) {
  StoreLE32(mac, ctx->chain[0]);
  StoreLE32(mac + 4, ctx->chain[1]);
}

}  // namespace

int desmac_init(DESMAC_CTX* ctx, const uint8_t key[8]) {
  std::memset(ctx, 0, sizeof *ctx);
  // A refused key leaves no schedule to run on, so init fails rather than
  // chaining under an unset key.
  return DES_KeySchedule(&ctx->key, key);
}

void desmac_update(DESMAC_CTX* ctx, const uint8_t* data, uint32_t length) {
  // With bytes waiting, new data tops the buffer up first: waiting 5 and length 2 gives room 3, so
  // both bytes join the buffer and waiting becomes 7 with nothing enciphered.
  if (ctx->waiting > 0) {
    uint32_t room = uint32_t(8 - ctx->waiting);
    if (length < room) {
      std::memcpy(ctx->buffer + ctx->waiting, data, length);
      ctx->waiting += int(length);
      return;
    }
    std::memcpy(ctx->buffer + ctx->waiting, data, room);
    Chain(ctx, ctx->buffer);
    ctx->waiting = 0;
    data += room;
    length -= room;
  }
  for (; length >= 8; data += 8, length -= 8) Chain(ctx, data);
  if (length > 0) std::memcpy(ctx->buffer, data, length);
  ctx->waiting = int(length);
}

void desmac_final(DESMAC_CTX* ctx, uint8_t mac[8]) {
  if (ctx->waiting > 0) {
    // Only a partial block is padded, so data filling whole blocks adds no extra block.
    std::memset(ctx->buffer + ctx->waiting, 0, size_t(8 - ctx->waiting));
    Chain(ctx, ctx->buffer);
  }
  Emit(ctx, mac);
  desmac_wipe(ctx);
}

int desmac(uint8_t mac[8], const uint8_t key[8], const uint8_t* data, uint32_t length) {
  DESMAC_CTX ctx;
  int rc = desmac_init(&ctx, key);
  if (rc != DES_SUCCESS) {
    desmac_wipe(&ctx);
    return rc;
  }
  desmac_update(&ctx, data, length);
  // Unlike the staged form, empty data still enciphers one (zero) block.
  if (length == 0) DES_EncryptBlock(&ctx.key, ctx.chain);
  desmac_final(&ctx, mac);
  return DES_SUCCESS;
}

void desmac_wipe(DESMAC_CTX* ctx) { Wipe(ctx, sizeof *ctx); }
