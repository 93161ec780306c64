// Key agreement through the crypto engine: ECDH key pairs and shared
// secrets on the three curves. Keys are the DER key blobs of ECDH.
//
// Signing and verification (one-shot and staged) and signature key pairs,
// ECDH key pairs and shared secrets, over every public-key AlgID, RSA
// included. A public-key argument of more than 4096 bytes is refused, key
// buffers are wiped whole, and after a failed `_Init` the staged steps
// answer 1 as if no Init had been made.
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
