// The client's cipher facade: triple DES or SEED in CBC mode with PKCS#5
// padding under a caller's key and IV, and random bytes. The secured channel
// encrypts its key exchange and application data through it; nothing else of
// the engine's ciphers and modes is offered.
//
// Codes: Encrypt 20 algorithm, 21 mode, 22 the cipher; Decrypt 23, 24, 25
// likewise (a wrong key, IV or padding fails the cipher); Random 26. A
// failed call adds one trace line and leaves the results of an earlier
// success in place.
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
