/*
 * Calls the engine for key pairs and shared secrets through 4096-byte stack buffers that are
 * wiped. The caller's outputs are set only after the engine succeeds.
 */
#include "WQKey.h"

#include <cstring>

#include "ECSP.h"
#include "internal/WipedArray.h"

namespace {

constexpr const char* kClass = "WQKey";
constexpr int kBufferSize = 4096;

using Buffer = wqcrypto_internal::WipedArray<kBufferSize>;

}  // namespace

WQKey::WQKey() = default;

WQKey::~WQKey() = default;

int WQKey::GenerateKeyPair(int algId, ByteString& privateKey, ByteString& publicKey) {
  const int id = WQ_MAP_ALGID(kClass, "GenerateKeyPair", algId, 1);
  if (id == -1) return 1;
  // Both buffers are wiped whole when they go out of scope.
  Buffer pub, priv;
  int pubLength = pub.size();
  int privLength = priv.size();
  // An empty public argument leaves the full 4096 bytes of room; a non-empty one is copied in, and
  // its length becomes the room offered to the engine.
  if (publicKey.getLength() > 0) {
    // The caller's public argument sets the room; it must fit the buffer.
    if (publicKey.getLength() > kBufferSize) {
      return SET_ERROR(kClass, "GenerateKeyPair", "ECSP_GenerateKeyPair", 3,
                       ECSP_GetErrorMessage(ECSP_NOT_ENOUGH_BUFFER));
    }
    std::memcpy(pub.bytes, publicKey.getBytes(), size_t(publicKey.getLength()));
    pubLength = publicKey.getLength();
  }
  const int result = ECSP_GenerateKeyPair(pub.bytes, &pubLength, priv.bytes, &privLength, id, nullptr, 0);
  if (result != ECSP_OK) {
    return SET_ERROR(kClass, "GenerateKeyPair", "ECSP_GenerateKeyPair", 3, ECSP_GetErrorMessage(result));
  }
  // Both outputs are replaced together, and only on success.
  privateKey.setData(priv.bytes, privLength);
  publicKey.setData(pub.bytes, pubLength);
  return 0;
}

int WQKey::GenerateSharedKey(int algId, const ByteString& privateKey, const ByteString& peerPublicKey,
                             ByteString& sharedKey) {
  const int id = WQ_MAP_ALGID(kClass, "GenerateSharedKey", algId, 1);
  if (id == -1) return 1;
  Buffer secret;
  int length = secret.size();
  // The private key and peer key go to the engine as given; only the secret is written to a local
  // buffer, which has 4096 bytes of room.
  const int result = ECSP_GenerateSharedKey(privateKey.getBytes(), privateKey.getLength(), id, secret.bytes, &length,
                                            peerPublicKey.getBytes(), peerPublicKey.getLength());
  if (result != ECSP_OK) {
    return SET_ERROR(kClass, "GenerateSharedKey", "ECSP_GenerateSharedKey", 3, ECSP_GetErrorMessage(result));
  }
  sharedKey.setData(secret.bytes, length);
  return 0;
}
