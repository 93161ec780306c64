// The client's private-key facade: a PrivateKeyInfo under a password
// (EncryptedPrivateKeyInfo with one of five schemes) and back, and the
// identity random number a PrivateKeyInfo carries as an attribute.
//
// Codes: Decrypt 60; Encrypt 61 a scheme code outside the five, 62 no
// PrivateKeyInfo, 63 the encryption; MakePrivateKeyV2 64; ParseRValue 65
// (also when the key has no random number). A password ends at its first
// zero byte. Failures add one trace line and leave the results of an
// earlier success in place.
//
// Each method runs one processing or crypto object, keeps its result in a
// member (reference getters), returns 0 or a fixed code of its class and on
// failure adds one trace line with the failed object's trace as detail; the
// texts sit in `ClientTexts.h`. `CLPrivateKey` protects a
// PrivateKeyInfo under five password schemes (codes 1, 2, 11, 12, 13) and
// reads and writes the identity random number; Passwords end at their first
// zero byte; results pass through wiping byte strings and reach the members
// only on success.
#pragma once

#include "ByteString.h"
#include "CLErrorBase.h"

class CLPrivateKey : public CLErrorBase {
 public:
  // The scheme codes callers pass to Encrypt.
  enum : int {
    kPbeSha1Des = 1,      // PBES1, SHA-1 and DES-CBC
    kPbeSha1Seed = 2,     // SHA-1 and SEED-CBC in the PBES1 manner
    kPbes2Des = 11,       // PBES2 (PBKDF2 with HMAC-SHA1) and DES-CBC
    kPbes2TripleDes = 12, // PBES2 and DES-EDE3-CBC
    kPbes2Seed = 13,      // PBES2 and SEED-CBC
  };

  CLPrivateKey();
  ~CLPrivateKey() override;

  int Decrypt(const ByteString& encryptedPrivateKeyInfo, const ByteString& password);
  // With keepAttribute 0 the caller's key is rewritten without the random
  // number; otherwise it stays as it was.
  int ParseRValue(ByteString& privateKeyInfo, unsigned char keepAttribute);
  int Encrypt(int pbeCode, const ByteString& privateKeyInfo, const ByteString& password);
  // Rewrites the caller's key with the random number as its attribute,
  // replacing an earlier one; the result is also kept.
  int MakePrivateKeyV2(const ByteString& randomNumber, ByteString& privateKeyInfo);

  ByteString& GetKeyData() { return m_bsKeyData; }
  ByteString& GetRandomNumber() { return m_bsRandomNumber; }

 private:
  ByteString m_bsKeyData;
  ByteString m_bsRandomNumber;
};
