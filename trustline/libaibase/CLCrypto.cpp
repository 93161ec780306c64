/*
 * All four Encrypt and Decrypt overloads end in run, which takes a Direction: the trace location,
 * the three failure codes of that direction and a pointer to WQEncrypt's EncryptData or
 * DecryptData. run refuses the algorithm first, then the mode. Only after both pass does it build
 * an engine that writes into m_bsOutput, with CBC and PKCS#5 padding fixed. Random is independent
 * and fills m_bsRandom.
 */
#include "CLCrypto.h"

#include "ClientTexts.h"
#include "WQAlgID.h"
#include "WQEncrypt.h"
#include "WQRandom.h"

struct CLCrypto::Direction {
  const char* location;
  int algorithmCode;
  int modeCode;
  int cipherCode;
  const char* cipherStep;
  // This is called through a member pointer so that one run body serves both directions.
  int (WQEncrypt::*cipher)(int, int, const ByteString&, const ByteString&, const ByteString&, ByteString&, int);
};

const CLCrypto::Direction CLCrypto::kEncrypt = {cltext::kCryptoEncrypt, 20, 21, 22,
                                                cltext::kStepEncryptData, &WQEncrypt::EncryptData};
const CLCrypto::Direction CLCrypto::kDecrypt = {cltext::kCryptoDecrypt, 23, 24, 25,
                                                cltext::kStepDecryptData, &WQEncrypt::DecryptData};

namespace {

// Only these two algorithm identifiers pass; any other, the engine's other ciphers included, is
// refused with the direction's algorithm code.
bool Offered(int algorithm) { return algorithm == ALGID_DES_EDE3 || algorithm == ALGID_SEED; }

}  // namespace

CLCrypto::CLCrypto() = default;

CLCrypto::~CLCrypto() = default;

int CLCrypto::Encrypt(int algorithm, int mode, const ByteString& key, const ByteString& iv, const ByteString& data) {
  return run(kEncrypt, algorithm, mode, key, iv, data);
}

int CLCrypto::Encrypt(int algorithm, int mode, const unsigned char* key, int keyLength, const unsigned char* iv,
                      int ivLength, const unsigned char* data, int dataLength) {
  // The copies are byte strings, which wipe the key when they go.
  return run(kEncrypt, algorithm, mode, ByteString(key, keyLength), ByteString(iv, ivLength),
             ByteString(data, dataLength));
}

int CLCrypto::Decrypt(int algorithm, int mode, const ByteString& key, const ByteString& iv,
                      const ByteString& ciphertext) {
  return run(kDecrypt, algorithm, mode, key, iv, ciphertext);
}

int CLCrypto::Decrypt(int algorithm, int mode, const unsigned char* key, int keyLength, const unsigned char* iv,
                      int ivLength, const unsigned char* ciphertext, int ciphertextLength) {
  return run(kDecrypt, algorithm, mode, ByteString(key, keyLength), ByteString(iv, ivLength),
             ByteString(ciphertext, ciphertextLength));
}

int CLCrypto::Random(int length) {
  WQRandom random;
  resultCode = random.GenerateRandom(ALGID_RANDOM_SHA1, length, m_bsRandom);
  // Only a positive engine result counts as failure; zero or a negative value returns 0, with that
  // value left in resultCode.
  if (resultCode > 0) {
    CL_TRACE(cltext::kCryptoRandom, cltext::kStepGenerateRandom, 26, random.getErrorMessage().getString());
    return 26;
  }
  return 0;
}

int CLCrypto::run(const Direction& d, int algorithm, int mode, const ByteString& key, const ByteString& iv,
                  const ByteString& input) {
  // The algorithm is judged before the mode, so a call wrong in both reports
  // the algorithm. Neither refusal is an engine call, so resultCode keeps
  // what it held.
  if (!Offered(algorithm)) {
    CL_TRACE(d.location, cltext::UnsupportedCipher(), d.algorithmCode, nullptr);
    return d.algorithmCode;
  }
  if (mode != ENCMODE_CBC) {
    CL_TRACE(d.location, cltext::UnsupportedCipherMode(), d.modeCode, nullptr);
    return d.modeCode;
  }
  WQEncrypt encrypt;
  // The mode passed on is the constant, not the caller's value, which has just been checked to
  // equal it.
  resultCode = (encrypt.*d.cipher)(algorithm, ENCMODE_CBC, key, iv, input, m_bsOutput, PADDING_PKCS5);
  // On failure the direction's fixed cipher code is returned, while resultCode keeps the engine's
  // own positive value.
  if (resultCode > 0) {
    CL_TRACE(d.location, d.cipherStep, d.cipherCode, encrypt.getErrorMessage().getString());
    return d.cipherCode;
  }
  return 0;
}
