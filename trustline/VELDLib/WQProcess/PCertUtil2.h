// Single questions about an X.509 certificate, without an index: every
// getter comes twice, once on the certificate's DER (decoded afresh on each
// call, for a caller with one question) and once on a certificate that
// setCertificate decoded and kept (for a caller with several).
//
// A getter on DER fails with 1 "cert" when the DER is no certificate; one
// on the kept certificate with 1 "The certificate does not set." when none
// is kept. Byte-string getters set the error code; int getters return it.
//
// `PCertUtil2` answers single questions on DER (decoded per call) or on a
// kept certificate; its time texts are UTCTime for 1950 to 2049 and
// GeneralizedTime outside, so no year reads back wrong. A kept certificate
// whose body cannot be read again is not kept.
#pragma once

#include <cstdint>

#include "ByteString.h"
#include "PObject.h"

class RCertificate;
class RTBSCertificate;

class PCertUtil2 : public PObject {
 public:
  PCertUtil2();
  ~PCertUtil2() override;
  PCertUtil2(const PCertUtil2&) = delete;
  PCertUtil2& operator=(const PCertUtil2&) = delete;

  // 0, or 1 no certificate (the kept one stays), 2 its body does not encode
  // (the kept one stays), 3/4 the kept record cannot be made (none is kept
  // then).
  int setCertificate(const ByteString& der);

  int getVersion(const ByteString& der, int& version);
  // On the kept certificate: the version itself (0 with error code 1 when
  // none is kept).
  int getVersion();
  // The serial number's octets, a leading 0x00 or 0xFF of a longer value
  // dropped.
  ByteString& getSerialNo(const ByteString& der);
  ByteString& getSerialNo();
  ByteString& getSignatureAlgorithm(const ByteString& der);
  ByteString& getSignatureAlgorithm();
  ByteString& getIssuer(const ByteString& der);
  ByteString& getIssuer();
  ByteString& getIssuerDN(const ByteString& der);
  ByteString& getIssuerDN();
  // UTCTime text (YYMMDDhhmmssZ) for the years 1950 to 2049, GeneralizedTime
  // text (YYYYMMDDhhmmssZ) outside them, so that no year reads back wrong.
  ByteString& getValidityNotBefore(const ByteString& der);
  ByteString& getValidityNotBefore();
  ByteString& getValidityNotAfter(const ByteString& der);
  ByteString& getValidityNotAfter();
  int getValidityNotBefore_value(const ByteString& der, int64_t& time);
  int getValidityNotBefore_value(int64_t& time);
  int getValidityNotAfter_value(const ByteString& der, int64_t& time);
  int getValidityNotAfter_value(int64_t& time);
  ByteString& getSubject(const ByteString& der);
  ByteString& getSubject();
  ByteString& getSubjectDN(const ByteString& der);
  ByteString& getSubjectDN();
  ByteString& getSubjectPublicKeyInfo(const ByteString& der);
  ByteString& getSubjectPublicKeyInfo();
  ByteString& getPublicKeyAlgorithm(const ByteString& der);
  ByteString& getPublicKeyAlgorithm();
  ByteString& getSubjectPublicKey(const ByteString& der);
  ByteString& getSubjectPublicKey();
  // The SHA-1 digest of the public key bits (not the extension's value).
  ByteString& getSubjectKeyId(const ByteString& der);
  ByteString& getSubjectKeyId();
  // The signature bits; the kept form hands out its own copy.
  ByteString& getSignature(const ByteString& der);
  ByteString& getSignature();
  // The value of the first extension with that OID text; 4096 when absent
  // or empty.
  ByteString& getExtensionValue(const ByteString& der, const char* oid);
  ByteString& getExtensionValue(const char* oid);

 private:
  // The TBSCertificate a getter answers from: the kept one, or `local`'s
  // after decoding `der` into it; null after writing failure 1.
  RTBSCertificate* fromDer(const ByteString& der, RCertificate& local, const char* method);
  RTBSCertificate* kept(const char* method);
  // The getters' bodies on a TBSCertificate; `kept` picks the labels.
  ByteString& serialNo(RTBSCertificate& tbs, bool kept, const char* method);
  ByteString& signatureAlgorithm(RTBSCertificate& tbs, const char* method);
  ByteString& name(RTBSCertificate& tbs, bool issuer, bool text, const char* method);
  ByteString& validityText(RTBSCertificate& tbs, bool notAfter, const char* method);
  ByteString& publicKeyInfo(RTBSCertificate& tbs, int part, const char* method);
  ByteString& keyId(RTBSCertificate& tbs, bool kept, const char* method);
  ByteString& extensionValue(RTBSCertificate& tbs, const char* oid, const char* method);

  RTBSCertificate* m_pTBSCert;
  ByteString m_bsSignatureValue;
};
