// Feeds arbitrary messages in arbitrary pieces to SHA-1 and SHA-256, on the
// portable code, on the SHA extensions and switching between them after
// every piece, each from an exact-size copy so that any read past the data
// shows. The three must leave the same digest.
// Below 10,000 inputs a second (about 5,300 on a quiet machine): each input is
// hashed three times (portable code, SHA extensions, switching after every
// piece), each piece from an exact-size copy.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "SHA1.h"
#include "SHA256.h"
#include "ShaEngine.h"

namespace {

template <typename Context, void (*Init)(Context*), void (*Update)(Context*, const uint8_t*, uint32_t),
          void (*Final)(Context*, uint8_t*), size_t kSize>
std::vector<uint8_t> Digest(const std::vector<uint8_t>& message, const std::vector<size_t>& pieces,
                            const std::vector<int>& engines) {
  Context ctx;
  Init(&ctx);
  size_t offset = 0;
  for (size_t i = 0; offset < message.size(); ++i) {
    sha_engine_select(engines[i % engines.size()]);
    size_t n = std::min(pieces[i % pieces.size()], message.size() - offset);
    std::vector<uint8_t> piece(message.begin() + offset, message.begin() + offset + n);
    Update(&ctx, piece.data(), uint32_t(n));
    offset += n;
  }
  std::vector<uint8_t> out(kSize);
  Final(&ctx, out.data());
  return out;
}

template <typename Context, void (*Init)(Context*), void (*Update)(Context*, const uint8_t*, uint32_t),
          void (*Final)(Context*, uint8_t*), size_t kSize>
void Compare(const std::vector<uint8_t>& message, const std::vector<size_t>& pieces) {
  auto portable = Digest<Context, Init, Update, Final, kSize>(message, pieces, {SHA_ENGINE_PORTABLE});
  auto extensions = Digest<Context, Init, Update, Final, kSize>(message, pieces, {SHA_ENGINE_EXTENSIONS});
  auto mixed =
      Digest<Context, Init, Update, Final, kSize>(message, pieces, {SHA_ENGINE_EXTENSIONS, SHA_ENGINE_PORTABLE});
  if (portable != extensions || portable != mixed) abort();
}

}  // namespace

// The first byte gives the number of piece sizes that follow (up to 7),
// each 1-255 bytes or, written as 0, 256 bytes (four whole blocks).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  size_t count = 1 + data[0] % 7;
  if (size < 1 + count) return 0;
  std::vector<size_t> pieces;
  for (size_t i = 0; i < count; ++i) pieces.push_back(data[1 + i] ? data[1 + i] : 256);
  std::vector<uint8_t> message(data + 1 + count, data + size);
  Compare<SHA1_CTX, sha1_init, sha1_update, sha1_final, 20>(message, pieces);
  Compare<SHA256_CTX, sha256_init, sha256_update, sha256_final, 32>(message, pieces);
  return 0;
}
