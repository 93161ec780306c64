// Key agreement through the crypto engine: ECDH key pairs and shared
// secrets on the three curves. Keys are the DER key blobs of ECDH.
#pragma once

#include "WQCryptoBase.h"

class WQKey : public WQCryptoBase {
 public:
  WQKey();
  ~WQKey() override;
  WQKey(const WQKey&) = delete;
  WQKey& operator=(const WQKey&) = delete;

  // A public-key argument that is not empty on entry also sets the room for
  // the public blob (at most 4096 bytes; a longer one is refused with 3).
  // 1 unknown AlgID, 3 the engine failed.
  int GenerateKeyPair(int algId, ByteString& privateKey, ByteString& publicKey);
  // 1 unknown AlgID, 3 the engine failed (ECSP 105 for an AlgID that is
  // no key agreement).
  int GenerateSharedKey(int algId, const ByteString& privateKey, const ByteString& peerPublicKey,
                        ByteString& sharedKey);
};
