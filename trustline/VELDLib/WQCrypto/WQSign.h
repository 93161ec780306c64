// Signatures through the crypto engine: one-shot and staged signing and
// verification, and signature key pairs (RSA, KCDSA, ECDSA). Keys are the
// families' DER key blobs; signatures are RSA's k-byte block or the DER
// value of KCDSA and ECDSA.
//
// Signing and verification (one-shot and staged) and signature key pairs,
// ECDH key pairs and shared secrets, over every public-key AlgID, RSA
// included. A public-key argument of more than 4096 bytes is refused, key
// buffers are wiped whole, and after a failed `_Init` the staged steps
// answer 1 as if no Init had been made.
#pragma once

#include <memory>

#include "ECSP.h"
#include "WQCryptoBase.h"

class WQSign : public WQCryptoBase {
 public:
  WQSign();
  ~WQSign() override;
  WQSign(const WQSign&) = delete;
  WQSign& operator=(const WQSign&) = delete;

  // 1 unknown AlgID, 14 the engine failed.
  int SignData(int algId, const ByteString& privateKey, const ByteString& data, ByteString& signature);
  // 0 when the signature holds; 1 unknown AlgID, 13 the engine failed or
  // the signature does not hold.
  int VerifyData(int algId, const ByteString& publicKey, const ByteString& data, const ByteString& signature);
  // Parameters: RSA's public exponent as a DER INTEGER (65537 without),
  // KCDSA's domain parameters for ALGID_KCDSA (required), ignored
  // otherwise; null for none. 1 unknown AlgID, 9 the engine failed.
  int GenerateKeyPair(int algId, ByteString& privateKey, ByteString& publicKey, const ByteString* parameters);

  // Staged forms. Init: 1 no memory, 2 unknown AlgID, 4 the engine refused
  // (no record is left). Update and Final: 1 no record, 2 the engine
  // failed (a failed Final keeps the record). A successful Final releases
  // the record and the key.
  int SignData_Init(int algId, const ByteString& privateKey);
  int SignData_Update(const ByteString& data);
  int SignData_Final(ByteString& signature);
  int VerifyData_Init(int algId, const ByteString& publicKey);
  int VerifyData_Update(const ByteString& data);
  int VerifyData_Final(const ByteString& signature);

 private:
  using InitStep = int (*)(ECSP_CTX*, const uint8_t*, int, int);
  int init(const char* method, const char* startName, InitStep step, int algId, const ByteString& key);
  void release();

  StagedRecord m_pECSPCtx;
  int m_nAlgID = 0;
  ByteString m_bsKey;
};
