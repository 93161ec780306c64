// WTLS certificates: the compact binary certificate of WAP's WTLS (not
// ASN.1). The reader checks the structure field by field, keeps the fields,
// hands the public key out as a DER SubjectPublicKeyInfo (so the rest of
// the library can use it like an X.509 key) or in WTLS form, and checks the
// signature with an issuer's key.
//
// Every operation returns 0 or the failing check's code, with the trace in
// getErrorMessage. The read position is not reset by a parse: one object
// reads one certificate unless reset() comes between two reads.
//
// `WCertUtil` reads the binary WTLS certificate through the byte cursor (a
// certificate that ends inside a fixed-size field fails with 26), keeps its
// fields, and hands its key out as a SubjectPublicKeyInfo (RSA of 512,
// 1024, 2048 bits; EC keys on sect163k1, c2pnb163v1, secp160r1) or in WTLS
// form. The validity is unsigned 32-bit seconds, handed out as 64-bit
// times, so certificates valid past 2038 read. `checkSignature` verifies
// SHA-1 RSA PKCS#1 v1.5 and ECDSA signatures (DER or r and s side by side)
// under the issuer's SubjectPublicKeyInfo with `WQSign`. A parse does not
// reset the read position: `reset` comes between two certificates.
#pragma once

#include <cstdint>

#include "ByteString.h"
#include "PObject.h"

class WCertUtil : public PObject {
 public:
  // One-byte field values.
  enum : int { kSignEcdsaSha = 1, kSignRsaSha = 2 };
  enum : int { kIdentifierText = 1 };
  enum : int { kKeyRsa = 2, kKeyEcdh = 3, kKeyEcdsa = 4 };
  // The largest certificate read.
  static constexpr int kMaxCertificateLength = 1500;

  WCertUtil();
  ~WCertUtil() override;
  WCertUtil(const WCertUtil&) = delete;
  WCertUtil& operator=(const WCertUtil&) = delete;

  int reset();
  // 0, or 1 to 26 (a certificate that ends inside a fixed-size field is 26).
  int parseWTLSCertificate(const ByteString& certificate);
  // flag 0: the DER SubjectPublicKeyInfo (RSA keys of 512, 1024 or 2048
  // bits; EC keys on the three WTLS curves); otherwise the key in WTLS form.
  // Another key type leaves `out` as it was and returns 0.
  int getPublicKeyInfo(ByteString& out, int flag);
  // 0 when the signature holds over the signed part under the issuer's
  // SubjectPublicKeyInfo (SHA-1; RSA PKCS#1 v1.5, or ECDSA given as DER or
  // as r and s side by side); 1 otherwise.
  int checkSignature(const ByteString& issuerPublicKeyInfo);

  // The fields as they stand, read or not; each returns 0.
  int getVersion(int& version);
  int getSignAlg(int& signAlg);
  int getIssuer(int& type, ByteString& name);
  // The validity as 64-bit times (the certificate holds unsigned 32-bit
  // seconds, so dates past 2038 come out right).
  int getNotBefore(int64_t& time);
  int getNotAfter(int64_t& time);
  int getSubject(int& type, ByteString& name);
  int getPublicType(int& type);
  int getParameter(int& index, ByteString& parameters);
  int getSignature(ByteString& signature);
  int getTBSCertificate(ByteString& tbs);

 private:
  // One certificate's read, step by step (in the source).
  struct Reader;

  int m_nIndex;
  int m_nCertLen;
  const unsigned char* m_pCertData;
  int m_nVersion;
  int m_eSignAlg;
  int m_eIssuer;
  ByteString m_bsIssuer;
  int64_t m_nBefore;
  int64_t m_nAfter;
  int m_eSubject;
  ByteString m_bsSubject;
  int m_ePublicType;
  int m_nParameterIndex;
  ByteString m_bsParameter;
  ByteString m_bsExponent;  // or the EC point
  ByteString m_bsModulus;
  ByteString m_bsSignature;
  ByteString m_bsTBSCert;
};
