// The buffering, bit counting and padding that MD5, SHA-1, SHA-256 and
// HAS-160 share. Each digest supplies a traits type:
//   Context                 its context record (count[2], buffer, state)
//   kBigEndianLength        whether the bit count is stored big-endian
//   Buffer(ctx)             the 64-byte block buffer as bytes
//   CompressBuffer(ctx)     compresses the (complete) block in the buffer
// and optionally
//   CompressBlocks(ctx, data, n)  compresses n whole blocks straight from the
//                                 caller's data, without copying them
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace primitives_internal {

template <typename Traits, typename = void>
struct ReadsWholeBlocks : std::false_type {};
template <typename Traits>
struct ReadsWholeBlocks<Traits, std::void_t<decltype(&Traits::CompressBlocks)>> : std::true_type {};

template <typename Traits>
struct DigestFrame {
  using Context = typename Traits::Context;

  static uint32_t Waiting(const Context* ctx) { return (ctx->count[0] >> 3) & 63; }

  static void Update(Context* ctx, const uint8_t* data, uint32_t length) {
    if (length == 0) return;
    uint32_t waiting = Waiting(ctx);
    uint32_t low = ctx->count[0] + (length << 3);
    if (low < ctx->count[0]) ++ctx->count[1];
    ctx->count[0] = low;
    ctx->count[1] += length >> 29;

    uint8_t* buffer = Traits::Buffer(ctx);
    if (waiting > 0) {
      uint32_t room = 64 - waiting;
      if (length < room) {
        std::memcpy(buffer + waiting, data, length);
        return;
      }
      std::memcpy(buffer + waiting, data, room);
      Traits::CompressBuffer(ctx);
      data += room;
      length -= room;
    }
    if constexpr (ReadsWholeBlocks<Traits>::value) {
      if (length >= 64) {
        Traits::CompressBlocks(ctx, data, length / 64);
        data += length & ~63u;
        length &= 63;
      }
    } else {
      while (length >= 64) {
        std::memcpy(buffer, data, 64);
        Traits::CompressBuffer(ctx);
        data += 64;
        length -= 64;
      }
    }
    if (length > 0) std::memcpy(buffer, data, length);
  }

  // Pads and compresses the last block or blocks; the caller then emits the
  // state in the digest's byte order.
  static void Pad(Context* ctx) {
    uint32_t low = ctx->count[0], high = ctx->count[1];
    uint32_t waiting = Waiting(ctx);
    uint8_t* buffer = Traits::Buffer(ctx);
    buffer[waiting++] = 0x80;
    if (waiting > 56) {
      std::memset(buffer + waiting, 0, 64 - waiting);
      Traits::CompressBuffer(ctx);
      waiting = 0;
    }
    std::memset(buffer + waiting, 0, 56 - waiting);
    if (Traits::kBigEndianLength) {
      Put(buffer + 56, high, true);
      Put(buffer + 60, low, true);
    } else {
      Put(buffer + 56, low, false);
      Put(buffer + 60, high, false);
    }
    Traits::CompressBuffer(ctx);
  }

 private:
  static void Put(uint8_t* p, uint32_t v, bool bigEndian) {
    for (int i = 0; i < 4; ++i) p[bigEndian ? 3 - i : i] = uint8_t(v >> (8 * i));
  }
};

}  // namespace primitives_internal
