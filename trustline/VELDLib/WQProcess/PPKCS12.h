// The password-based steps of PKCS#12: the password as a BMPString, the
// SHA-1 key derivation of PKCS#12 version 1.0, the six PBE identifiers'
// ciphers, bag and safe encryption, and the HMAC-SHA1 integrity MAC. The
// methods take everything as arguments; the object lends only its trace.
//
// Codes: asc2uniWithByteString 1 no memory; keyGenAsc 1 (conversion or
// digest failed); getAlgorithm 7 unknown identifier; encrypt 1 unknown
// identifier, 2 key and 3 IV derivation, 4 the cipher, 5 no random salt;
// decrypt 1 to 3 as encrypt, 4104 the cipher, 5 an iteration count outside
// 1 to the library's bound; makeMac 1 key derivation, 2 the HMAC, 3 no random
// salt; verifyMac 1 key derivation, 2 mismatch or HMAC failure, 3 iteration
// count out of range. Outputs are written only on success.
#pragma once

#include "ByteString.h"
#include "PObject.h"

class PPKCS12 : public PObject {
 public:
  // Diversifiers of the key derivation.
  enum : int { kKeyMaterial = 1, kIVMaterial = 2, kMacMaterial = 3 };

  PPKCS12();
  ~PPKCS12() override;

  // Each byte b becomes 00 b, then 00 00 ends the string; no character-set
  // conversion, which is how stored files were keyed.
  int asc2uniWithByteString(const ByteString& password, ByteString& out);
  // `length` bytes for the diversifier; an empty password derives from an
  // empty P, as stored files expect.
  int keyGenAsc(const ByteString& password, const ByteString& salt, int diversifier, int iterations, int length,
                ByteString& out);
  // Cipher AlgID, EncMode (0 for RC4, which has none) and key bytes.
  int getAlgorithm(const ByteString& oid, int& algId, int& encMode, int& keyLength);

  // A fresh 8-byte salt per call.
  int encrypt(const ByteString& oid, const ByteString& password, int iterations, const ByteString& plain,
              ByteString& cipher, ByteString& salt);
  int decrypt(const ByteString& oid, const ByteString& password, const ByteString& salt, int iterations,
              const ByteString& cipher, ByteString& plain);
  // A fresh 20-byte MAC salt per call.
  int makeMac(const ByteString& password, int iterations, ByteString& data, ByteString& mac, ByteString& macSalt);
  int verifyMac(const ByteString& password, const ByteString& macSalt, int iterations, ByteString& data,
                const ByteString& mac);

 private:
  // A fresh salt of `length` bytes, or `code` with the generator's trace.
  int drawSalt(const char* method, int length, int code, ByteString& salt);
  // 0 for a count in 1..the library's bound, else `code` with a trace.
  int refuseIterations(const char* method, int iterations, int code);
  // getAlgorithm, key and IV for the identifier, and the cipher call;
  // codes as encrypt's and decrypt's.
  int runCipher(bool decrypt, const ByteString& oid, const ByteString& password, const ByteString& salt,
                int iterations, const ByteString& input, ByteString& output);
};
