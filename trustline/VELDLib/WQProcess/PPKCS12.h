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
//
// On top of them, the PFX itself: reading a file into up to ten key and
// certificate pairs (tied by localKeyID), further certificates and CRLs, and
// writing the pairs back out under a password. Reading checks integrity
// before it decrypts anything.
//
// setPKCS12Data codes: 1 no PFX, 2 version not 3, 3 authSafe type, 4 the
// authSafe OCTET STRING, 6 the AuthenticatedSafe, 7 and 8 one of its
// ContentInfos, 9 a plain safe's OCTET STRING, 11 to 17 a plain safe's
// SafeContents, bags and attributes, 18 a shrouded key's algorithm, the
// decrypt code for a shrouded key, 20 and 21 filing a bag of a plain safe,
// 21 to 25 an encrypted safe's EncryptedData, the decrypt code for the safe,
// 27 to 31 its SafeContents, bags and attributes, 32 filing one of its bags,
// 33 another safe type, 34 a pair without key or certificate, 35 the MAC
// algorithm unreadable, 36 the MAC does not verify (wrong password or
// damaged file), 37 no MacData while unprotected files are not allowed, 38
// a MAC digest other than SHA-1. ProcessData: 1 key without localKeyID, 3 to
// 6 and 9, 10 a certificate bag, 11 to 13 a CRL bag, 14 another bag type, 15
// an eleventh distinct localKeyID. getKeyAndCert 1 an index outside the
// pairs (outputs left alone). setKeyAndCert 1 ten pairs held, 2 no
// PrivateKeyInfo; makePKCS12Data 1 to 69 by step (see PPKCS12Pfx.cpp).
//
// `PPKCS12` has the PKCS#12 password steps: the password as a BMPString
// (each byte b as 00 b, no conversion), the SHA-1 key derivation, the six
// PBE identifiers' ciphers (the RC4 ones without IV or padding), bag
// encryption with a fresh 8-byte salt, and the HMAC-SHA1 MAC with a fresh
// 20-byte salt; its readers bound iteration counts the same way. Derived
// keys and IVs are wiped when an operation ends, the password with the
// object. `setPKCS12Data` reads a PFX into up to ten key and certificate
// pairs (tied by localKeyID), further certificates and CRLs;
// `setKeyAndCert` and `makePKCS12Data` write pairs out (shrouded keys under
// three-key triple DES, the certificate safe under 40-bit RC2, 2000
// iterations, a SHA-1 MAC of 1024, fresh salts). Reading checks integrity
// first: the MAC is verified before any safe is decrypted, a file without
// MacData is refused (37) unless `setAllowNoMac(true)`, and a MAC digest
// other than SHA-1 has its own code (38). The MAC also chooses the password
// form: each byte b as 00 b first, then RFC 7292's BMPString of the code
// page 949 text (00 00 for the empty password), which other tools write;
// the form that verifies decrypts the bags, and writing keeps the first.
// Shrouded keys are decrypted in plain and encrypted safes alike;
// constructed (BER) OCTET STRINGs are joined; an eleventh distinct
// localKeyID is refused (`ProcessData` 15) and `getKeyAndCert` outside the
// pairs returns 1 and leaves its outputs alone. The tests read openssl's
// `pkcs12 -export -legacy` files and pyasn1-crafted ones
// (`tests/make_pfx_fixtures.sh`, `tests/craft_pfx.py`) and have openssl and
// python3-cryptography read what we write; `fuzz_pkcs12_pfx` reads
// arbitrary files (its committed seeds in `tests/corpus/` were made by
// `tests/make_pkcs12_pfx_corpus.sh <fixture folder> <corpus folder>`).
#pragma once

#include <memory>

#include "ASN1Sequence.h"
#include "ByteString.h"
#include "PObject.h"

class RAlgorithmIdentifier;
class RPFX;

namespace wqprocess_internal {
// Failure codes of the steps that several sites share (PPKCS12Pfx.cpp).
struct SafeCodes;
struct CertBagCodes;
struct DataSafeCodes;
}  // namespace wqprocess_internal

// One key and certificate pair, tied by the DER of its localKeyID value.
struct PKCS12KeyEntry {
  ByteString m_bsLocalKeyID;
  ByteString m_bsPrivateKeyInfo;
  ByteString m_bsCertificate;
};

class PPKCS12 : public PObject {
 public:
  // Diversifiers of the key derivation.
  enum : int { kKeyMaterial = 1, kIVMaterial = 2, kMacMaterial = 3 };
  enum : int { kMaxKeyEntries = 10 };

  PPKCS12();
  ~PPKCS12() override;
  PPKCS12(const PPKCS12&) = delete;
  PPKCS12& operator=(const PPKCS12&) = delete;

  void setPassword(const char* password);
  void setPassword(const ByteString& password);
  // A PFX without MacData carries no integrity check; reading one is refused
  // (37) unless the caller allows it here. Off by default.
  void setAllowNoMac(bool allow) { m_bAllowNoMac = allow; }

  // Reads one PFX and adds what it holds to the object.
  int setPKCS12Data(const ByteString& der);
  // Files one bag's content under its localKeyID DER (may be empty).
  int ProcessData(const ByteString& bagType, const ByteString& content, const ByteString& localKeyID);
  int getKeyAndCertCnt() const { return m_nKeyCount; }
  int getKeyAndCert(int index, ByteString& privateKeyInfo, ByteString& certificate);
  int getCertCnt() const { return m_pASNOtherCert->getComponentCount(); }
  ByteString& getCert(int index);
  int getCrlCnt() const { return m_pASNCrl ? m_pASNCrl->getComponentCount() : 0; }
  ByteString& getCrl(int index);
  int addOtherCert(const ByteString& certificate);
  int addCrl(const ByteString& crl);

  int setKeyAndCert(const ByteString& privateKeyInfo, const ByteString& certificate);
  int setCertBagEncOID(const char* oid);
  int setPkcs8KeyBagEncOID(const char* oid);
  void setIteration(int count) { m_nIteration = count; }
  void setMacIteration(int count) { m_nMacIteration = count; }
  int makePKCS12Data(ByteString& out);

  // Each byte b becomes 00 b, then 00 00 ends the string; no character-set
  // conversion, which is how stored files were keyed.
  int asc2uniWithByteString(const ByteString& password, ByteString& out);
  // `length` bytes for the diversifier; an empty password derives from an
  // empty P, as stored files expect.
  int keyGenAsc(const ByteString& password, const ByteString& salt, int diversifier, int iterations, int length,
                ByteString& out);
  // Cipher AlgID, EncMode (0 for RC4, which has none) and key bytes.
  int getAlgorithm(const ByteString& oid, int& algId, int& encMode, int& keyLength);

  // How the password becomes the derivation's P: as the methods above have
  // it (each byte b as 00 b), or as RFC 7292 has it (the BMPString of the
  // code page 949 text, 00 00 for the empty password), which other tools
  // write. Reading tries them in the order readingForms gives; writing keeps
  // the byte-wise one.
  enum class PasswordForm { kByteWise, kUnicode };
  void setPasswordForm(PasswordForm form) { m_passwordForm = form; }
  // The forms a reader tries, in order: byte-wise, then RFC 7292's where it
  // gives another P (the empty password, text beyond ASCII). Their number,
  // or 0 with the trace set when the text cannot be converted.
  int readingForms(const ByteString& password, PasswordForm (&forms)[2]);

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
  // The form and its P; false when the text cannot be converted.
  bool passwordBmp(const ByteString& password, ByteString& p);

  // The steps of setPKCS12Data; each returns its code with the trace set.
  int checkIntegrity(RPFX& pfx, ByteString& authenticatedSafe);
  int readSafe(const ByteString& contentInfo);
  int readBags(const ByteString& safeContents, const wqprocess_internal::SafeCodes& codes, const ByteString& safeOid);
  int fileShroudedKey(const ByteString& content, const ByteString& localKeyID, int processCode);
  // The index of the entry with that localKeyID, or where a new one goes
  // (-1 with the trace set when all ten are taken).
  int entryFor(const ByteString& localKeyID);
  // The steps of makePKCS12Data.
  int makeKeySafe(ByteString& contentInfo);
  int makeCertSafe(ByteString& contentInfo);
  int makeCrlSafe(ByteString& contentInfo);
  int makeCertBag(const ByteString& certificate, const ByteString* localKeyID,
                  const wqprocess_internal::CertBagCodes& codes, ByteString& bag);
  int makeDataSafe(const ByteString& safeContents, const wqprocess_internal::DataSafeCodes& codes,
                   ByteString& contentInfo);
  int makePbeAlgorithm(const ByteString& oid, const ByteString& salt, RAlgorithmIdentifier& algorithm, int oidCode,
                       int paramCode, const char* paramLabel);

  // A fresh salt of `length` bytes, or `code` with the generator's trace.
  int drawSalt(const char* method, int length, int code, ByteString& salt);
  // 0 for a count in 1..the library's bound, else `code` with a trace.
  int refuseIterations(const char* method, int iterations, int code);
  // getAlgorithm, key and IV for the identifier, and the cipher call;
  // codes as encrypt's and decrypt's.
  int runCipher(bool decrypt, const ByteString& oid, const ByteString& password, const ByteString& salt,
                int iterations, const ByteString& input, ByteString& output);

  ByteString m_bsPassword;
  int m_nKeyCount;
  std::unique_ptr<PKCS12KeyEntry[]> m_pPKCS12Key;
  std::unique_ptr<ASN1Sequence> m_pASNOtherCert;
  std::unique_ptr<ASN1Sequence> m_pASNCrl;  // made with the first CRL
  ByteString m_bsCertBagEncOID;
  ByteString m_bsPkcs8KeyBagEncOID;
  int m_nIteration;
  int m_nMacIteration;
  bool m_bAllowNoMac;
  PasswordForm m_passwordForm;
};
