// A PKCS#8 PrivateKeyInfo under a password, and back: PBES1 (MD5 or SHA-1
// with DES or 40-bit RC2), the national SEED and ARIA schemes that derive
// their keys the PBES1 way, PBES2 with PBKDF2 over HMAC-SHA1, and on reading
// the PKCS#12 triple-DES identifiers. A scheme is chosen by a small number,
// the PBE type (see the table in PPKCS8.cpp).
//
// Reading never succeeds with an empty plaintext (12). The PBES1 RC2
// identifiers are read with this library's 40-bit derivation and, where
// that gives no PrivateKeyInfo, with RFC 8018's 64-bit one; they are written
// the 40-bit way. The PKCS#12 identifiers are read under both password
// forms of the PFX reader.
//
// Writing draws a fresh salt (8 octets) and, for PBES2, a fresh IV carried in
// the parameters. Readers refuse iteration counts below 1 or above the
// library's bound (TRUSTLINE_PBE_MAX_ITERATIONS). Derived keys and IVs are
// wiped once an operation ends; the password when the object goes.
//
// Codes beyond the common ones: getPKCS8Data 14 a PBE type outside the
// table; decryptData 13 a PBEParameter iteration count out of range;
// parseKeyDerivationFunc 5 a PBKDF2 iteration count out of range;
// PBE_Initialize 1 PBKDF2, 2 no random salt or IV, 3 PBKDF1 (MD2, a digest
// too short for key and IV, a digest failure), 4 the fixed SEED IV is not
// set; PBKDF1 1 MD2, 2 digest failure, 3 digest too short; PBKDF2 1 a
// block failed, 2 the password could not key the PRF.
//
// `PPKCS8` turns a PrivateKeyInfo (or any bytes) into an
// EncryptedPrivateKeyInfo under a password and back: PBES1 with MD5 or
// SHA-1 and DES or 40-bit RC2 (a 5-byte key, as stored files have it), the
// SEED and ARIA schemes that derive the PBES1 way (IV hashed again, or for
// the SEED type 8 a fixed IV), and PBES2 with PBKDF2 over HMAC-SHA1 and
// DES, triple DES, RC2, SEED or ARIA in CBC mode. Writing draws a fresh
// 8-byte salt and, for PBES2, a fresh IV carried in the parameters, so
// equal inputs give different outputs. Reading takes PBKDF2 parameters that
// name the PRF either as "1 3 6 1 5 5 8 1 2" or as hmacWithSHA1; reads the
// PKCS#12 triple-DES identifiers with the PKCS#12 derivation under both
// password forms of the PFX reader (for the three-key one, the older PBKDF2
// reading when that gives no PrivateKeyInfo); reads the PBES1 RC2
// identifiers (1.2.840.113549.1.5.4, .6 and .11) the 40-bit way first and,
// when that gives no PrivateKeyInfo, as RFC 8018 and OpenSSL write them (64
// effective bits, key DK[0..8), IV DK[8..16)), while writing keeps the
// 40-bit form that stored files and peers read; never hands out an empty
// plaintext (code 12); and refuses iteration counts below 1 or above
// `TRUSTLINE_PBE_MAX_ITERATIONS` (default 10,000,000). The MD2 types 1 and
// 2 fail both ways with a text naming MD2, writing type 13 fails (its IV
// would lie past the digest), and type 8 works only when
// `TRUSTLINE_PBE_SEED_FIXED_IV` holds its 16 decimal digits (there is no
// built-in value). Derived keys and IVs are wiped when an operation ends,
// the password with the object. The fuzz target `fuzz_pkcs8_password` reads
// arbitrary EncryptedPrivateKeyInfos (its committed seeds in
// `tests/corpus/` were made by `tests/make_pkcs8_password_corpus.sh`).
#pragma once

#include "ByteString.h"
#include "PObject.h"
#include "RAlgorithmIdentifier.h"

class WQMac;

class PPKCS8 : public PObject {
 public:
  // Bits of m_ucFlags.
  enum : unsigned char { kPasswordSet = 0x01, kPrivateKeyInfoSet = 0x02, kDataSet = 0x04 };

  PPKCS8();
  ~PPKCS8() override;
  PPKCS8(const PPKCS8&) = delete;
  PPKCS8& operator=(const PPKCS8&) = delete;

  void setPassword(const char* password);
  void setPassword(const ByteString& password);
  // A type outside the table is stored and changes nothing else;
  // getPKCS8Data then refuses it.
  void setPBEAlgorithm(int type);
  int setData(const ByteString& data);
  // 1 when the bytes are no PrivateKeyInfo (nothing is stored).
  int setPrivateKeyInfo(const ByteString& privateKeyInfo);
  // 0 or less stores 1.
  void setIterationCount(int count);

  int getPKCS8Data(ByteString& out);
  // 4103 with the plaintext in `out` when it decrypts to no PrivateKeyInfo.
  int getPrivateKeyInfo(const ByteString& encrypted, ByteString& out);
  int decryptData(const ByteString& encrypted, ByteString& out);

  int GetAlgorithm(const ByteString& oid, int& type);
  // A non-empty `data` means writing: fresh salt (and PBES2 IV) first.
  int PBE_Initialize(const ByteString& data);
  int PBKDF1();
  // ceil(m_nKeyLen / 20) blocks of PBKDF2-HMAC-SHA1: the key, then the IV
  // where the parameters carry none.
  int PBKDF2();
  // Block `block` (from 0) alone.
  int PBKDF2_F(int block, ByteString& out);
  int Encrypt(const ByteString& input, ByteString& output);
  int Decrypt(const ByteString& input, ByteString& output);
  int makeKeyDerivationFunc(RAlgorithmIdentifier& kdf);
  int makeEncryptionScheme(RAlgorithmIdentifier& scheme);
  int parseKeyDerivationFunc(RAlgorithmIdentifier& kdf);
  int parseEncryptionScheme(RAlgorithmIdentifier& scheme);

 protected:
  // Derived classes (the tests among them) may set up a derivation step by
  // hand through the fields below.
  int cipher(bool decrypt, const ByteString& input, ByteString& output);
  // The PKCS#12 reading of the two PKCS#12 outer identifiers, under each
  // password form the PFX reader tries; decryptData's codes: 0 with a
  // PrivateKeyInfo (or, without needPrivateKeyInfo, any non-empty
  // plaintext), 12 when only empty ones came out, else 4103.
  int decryptPkcs12(const ByteString& oid, const ByteString& encryptedData, bool needPrivateKeyInfo,
                    ByteString& out);
  // The end of decryptData: 0 with the chosen plaintext, 12 when there is
  // none and some reading gave an empty one, else 4103 under `member` with
  // the first failure's trace.
  int handOutPlaintext(const ByteString* chosen, bool sawEmpty, const char* member, const ByteString& failure,
                       ByteString& out);
  // PBKDF2_F under a PRF already keyed with the password.
  int PBKDF2_F(WQMac& prf, int block, ByteString& out);
  // Wipes the derived key and drops the IV: nothing of one operation's
  // secrets outlives it.
  void forgetSecrets();

  unsigned char m_ucFlags;
  int m_nPBEType;
  int m_nHashAlgID;
  int m_nEncAlgID;
  int m_nKeyLen;
  int m_nIVLen;
  int m_nHashLen;
  int m_nKeyInfo;
  int m_nKeyLength;
  ByteString m_bsPassword;
  ByteString m_bsData;
  ByteString m_bsAlgOID;
  ByteString m_bsSalt;
  int m_nIterationCount;
  ByteString m_bsDerivedKey;
  ByteString m_bsIV;
  int m_nFixedIV;
  unsigned char m_bDerivedIV;
};
