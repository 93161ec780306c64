/*
 * Wraps PPKCS8 for password protection of a PrivateKeyInfo, and PPrivateKey for the key's
 * random-number attribute. Decrypt, Encrypt and MakePrivateKeyV2 leave their result in
 * m_bsKeyData, and ParseRValue leaves its result in m_bsRandomNumber. Each call builds a new
 * library object, stores its status in resultCode and treats a positive status as failure.
 */
#include "CLPrivateKey.h"

#include "ClientTexts.h"
#include "PPKCS8.h"
#include "PPrivateKey.h"

namespace {

// The key-protection layer's type for a scheme code; 0 for none.
int PbeType(int pbeCode) {
  // Maps the public scheme codes to the protection layer's types; for example, kPbes2TripleDes
  // (12) becomes 15. Any other code, 0 included, gives 0, which Encrypt turns into code 61 before
  // it sets any password.
  switch (pbeCode) {
    case CLPrivateKey::kPbeSha1Des: return 5;
    case CLPrivateKey::kPbeSha1Seed: return 7;
    case CLPrivateKey::kPbes2Des: return 14;
    case CLPrivateKey::kPbes2TripleDes: return 15;
    case CLPrivateKey::kPbes2Seed: return 24;
    default: return 0;
  }
}

}  // namespace

CLPrivateKey::CLPrivateKey() = default;

CLPrivateKey::~CLPrivateKey() = default;

// Results go through locals (byte strings, wiped when they go) and reach the
// members only on success: a failed decryption may leave a wrong plaintext
// behind, which must neither stay nor replace an earlier result.

int CLPrivateKey::Decrypt(const ByteString& encryptedPrivateKeyInfo, const ByteString& password) {
  PPKCS8 pkcs8;
  pkcs8.setPassword(password.getString());
  ByteString key;
  resultCode = pkcs8.getPrivateKeyInfo(encryptedPrivateKeyInfo, key);
  if (resultCode > 0) {
    CL_TRACE(cltext::kKeyDecrypt, cltext::kStepPkcs8Decrypt, 60, pkcs8.getErrorMessage().getString());
    return 60;
  }
  m_bsKeyData = key;
  return 0;
}

int CLPrivateKey::ParseRValue(ByteString& privateKeyInfo, unsigned char keepAttribute) {
  PPrivateKey key;
  ByteString random;
  resultCode = key.getRandomNumber(privateKeyInfo, random, keepAttribute);
  if (resultCode > 0) {
    CL_TRACE(cltext::kKeyParseRValue, cltext::kStepGetRandomNumber, 65, key.getErrorMessage().getString());
    return 65;
  }
  m_bsRandomNumber = random;
  return 0;
}

int CLPrivateKey::Encrypt(int pbeCode, const ByteString& privateKeyInfo, const ByteString& password) {
  const int type = PbeType(pbeCode);
  if (type == 0) {
    CL_TRACE(cltext::kKeyEncrypt, cltext::UnsupportedPbe(), 61, nullptr);
    return 61;
  }
  PPKCS8 pkcs8;
  // The scheme is chosen before the key is set, so that it applies to the encryption done by
  // getPKCS8Data.
  pkcs8.setPBEAlgorithm(type);
  pkcs8.setPassword(password.getString());
  resultCode = pkcs8.setPrivateKeyInfo(privateKeyInfo);
  if (resultCode > 0) {
    CL_TRACE(cltext::kKeyEncrypt, cltext::kStepPkcs8SetKey, 62, pkcs8.getErrorMessage().getString());
    return 62;
  }
  ByteString encrypted;
  resultCode = pkcs8.getPKCS8Data(encrypted);
  if (resultCode > 0) {
    CL_TRACE(cltext::kKeyEncrypt, cltext::kStepPkcs8Encrypt, 63, pkcs8.getErrorMessage().getString());
    return 63;
  }
  m_bsKeyData = encrypted;
  return 0;
}

int CLPrivateKey::MakePrivateKeyV2(const ByteString& randomNumber, ByteString& privateKeyInfo) {
  PPrivateKey key;
  // Unlike the other methods, the result lands in the caller's argument rather than a local. It is
  // copied to m_bsKeyData only on success.
  resultCode = key.setRandomNumber(privateKeyInfo, randomNumber);
  if (resultCode > 0) {
    CL_TRACE(cltext::kKeyMakeV2, cltext::kStepSetRandomNumber, 64, key.getErrorMessage().getString());
    return 64;
  }
  m_bsKeyData = privateKeyInfo;
  return 0;
}
