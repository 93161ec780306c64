// The client's cipher facade: triple DES or SEED in CBC mode with PKCS#5
// padding under a caller's key and IV, and random bytes. The secured channel
// encrypts its key exchange and application data through it; nothing else of
// the engine's ciphers and modes is offered.
//
// Codes: Encrypt 20 algorithm, 21 mode, 22 the cipher; Decrypt 23, 24, 25
// likewise (a wrong key, IV or padding fails the cipher); Random 26. A
// failed call adds one trace line and leaves the results of an earlier
// success in place.
//
// Each method runs one processing or crypto object, keeps its result in a
// member (reference getters), returns 0 or a fixed code of its class and on
// failure adds one trace line with the failed object's trace as detail; the
// texts sit in `ClientTexts.h`. `CLCrypto` offers only triple DES
// and SEED in CBC with PKCS#5 padding, and random bytes; Passwords end at
// their first zero byte; results pass through wiping byte strings and reach
// the members only on success. The tests (`trustline_crypto_facade_tests`,
// fixtures by `tests/make_crypto_facade_fixtures.sh`) check against openssl
// enc, dgst, pkcs8, pkcs12 and cms, md5sum, sha1sum, rhash and date, and
// watch released memory for the password and the key.
#pragma once

#include "ByteString.h"
#include "CLErrorBase.h"

class CLCrypto : public CLErrorBase {
 public:
  CLCrypto();
  ~CLCrypto() override;

  int Encrypt(int algorithm, int mode, const ByteString& key, const ByteString& iv, const ByteString& data);
  int Encrypt(int algorithm, int mode, const unsigned char* key, int keyLength, const unsigned char* iv,
              int ivLength, const unsigned char* data, int dataLength);
  int Decrypt(int algorithm, int mode, const ByteString& key, const ByteString& iv, const ByteString& ciphertext);
  int Decrypt(int algorithm, int mode, const unsigned char* key, int keyLength, const unsigned char* iv,
              int ivLength, const unsigned char* ciphertext, int ciphertextLength);
  // `length` bytes of the SHA-1 pool generator; 0 or less gives none.
  int Random(int length);

  ByteString& GetRandom() { return m_bsRandom; }
  ByteString& GetOutput() { return m_bsOutput; }

 private:
  // The location, codes and engine call of encryption or decryption.
  struct Direction;
  static const Direction kEncrypt;
  static const Direction kDecrypt;
  int run(const Direction& d, int algorithm, int mode, const ByteString& key, const ByteString& iv,
          const ByteString& input);

  ByteString m_bsRandom;
  ByteString m_bsOutput;
};
