// Builds a CMS SignedData (RFC 5652) around one content, or around a digest
// of it that the caller computed, and returns its DER. On request it writes
// the PKCS#7 form (a ContentInfo in place of the EncapsulatedContentInfo),
// leaves the content out, wraps the result in a ContentInfo, or takes over
// an existing SignedData so that a further signer goes into it; and it
// counter-signs the first SignerInfo of a SignedData (addCounterSignature).
//
// A signer's signed attributes are the caller's ones (addSignedAttribute)
// plus its own contentType, signingTime, messageDigest and ESS
// signingCertificate as switched on, written in DER order (at most 8). A
// digest without signed attributes is refused: the signature would cover
// nothing. Signers by key identifier are written with the identifier under
// [0] EXPLICIT. Methods return 0 or the code of their failing step with the
// trace "[PSignedData:line]PSignedData::method-member(code)".
//
// `PSignedData` signs content or a digest, takes over a SignedData to add a
// signer and counter-signs the first SignerInfo at the end of its chain.
// Each signer carries the caller's signed attributes plus its own, in true
// DER order (at most 8); signingTime is UTCTime for 1950 to 2049 and
// GeneralizedTime outside; a digest without signed attributes and RSA-PSS
// with SHA-256 are refused before signing. RSASSA-PSS SignerInfos use the
// salt of 20 octets their default parameters name
// (`internal/SignerSignature`, on the RSA primitives), unlike the key
// classes' salt of 0. The fixture script
// `tests/make_signed_data_fixtures.sh` signs with `openssl cms` and `smime`
// and crafts the rest with pyasn1 (`tests/craft_signed_data.py`); openssl
// verifies what the builder writes, `tests/check_counter_signatures.py`
// checks counter-signature chains with `openssl dgst`;
// `fuzz_signed_data_process` verifies arbitrary messages and
// `trustline_signed_data_benchmark` parses beside OpenSSL.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ByteString.h"
#include "PObject.h"
#include "RAttributes.h"
#include "RCertificateRevocationLists.h"
#include "RCertificateSet.h"
#include "RDigestAlgorithmIdentifiers.h"
#include "RSignedData.h"
#include "RSignerInfos.h"
#include "RTBSCertificate.h"

class PSignedData : public PObject {
 public:
  // Bits of setMakeOption.
  enum : unsigned char { kPkcs7 = 0x01, kDetached = 0x02, kContentInfo = 0x04, kRsaPss = 0x08 };

  PSignedData();
  ~PSignedData() override;

  // Options are OR-ed in and never cleared.
  void setMakeOption(unsigned char option);
  // 1 issuerAndSerialNumber, 2 subjectKeyIdentifier; 1 for anything else.
  int setSignerIdentifierMethod(int method);
  void useSignedAttributes();
  // Null or 0: the current time when the attributes are made.
  void setSigningTime(const int64_t* time);
  void useSigningCertificate();
  // Content with its type (null: id-data); a type other than id-data
  // carries signed attributes always.
  int setTobeSignedData(const ByteString& content, const char* contentType);
  // A digest made with hashAlg (0: SHA-1); the SignedData is detached.
  int setTobeSignedData_Hash(const ByteString& digest, int hashAlg);
  // Takes over a SignedData (bare or in a ContentInfo); `content` stands in
  // for a detached one's content.
  int setSignedData(const ByteString& der, const ByteString* content);
  int addCert(const ByteString& certificate);
  int addCaPubs(const ByteString& caPubs);
  int addCRL(const ByteString& crl);
  int addAlgToDigestAlgorithmIdentifiers(const ByteString& oid);
  int makeSignedData(ByteString& out);

  // ---- Signers ----
  int addSignerCert(const ByteString& certificate, const ByteString& privateKey, int hashAlg);
  int addSignerCerts(const ByteString& certificates, const ByteString& privateKey, int hashAlg);
  int addSignerInfo(const ByteString& certificate, const ByteString& privateKey);
  int addSignerInfo(RTBSCertificate& tbsCertificate, const ByteString& signature);
  int getTBSData(const ByteString& certificate, ByteString& out, int hashAlg);
  int composeSignedData(const ByteString& signature, ByteString& out);
  int makeSignedAttrs(ByteString digest, ByteString& out);
  // kind 0 the value as DER, 1 an OID from its text, 2 an OCTET STRING.
  int addSignedAttribute(const ByteString& type, const ByteString& value, int kind);
  int addUnsignedAttribute(const ByteString& type, const ByteString& value);
  int BER2DER(RAttributes& in, RAttributes& out);

  // ---- Counter-signatures ----
  // The SignedData (bare) with one more counter-signature at the end of the
  // chain under its first SignerInfo, in the result buffer; outcome in the
  // error code. method 1 issuerAndSerialNumber, other the certificate's
  // subjectKeyIdentifier; attrOption 0 no signed attributes, else
  // messageDigest and, with 0x02, signingTime.
  ByteString& addCounterSignature(const ByteString& certificate, const ByteString& privateKey,
                                  const ByteString& signedData, int hashAlg, int method, int attrOption);
  int getLastCounterSignature(const ByteString& top, ByteString& lastSignature, int& depth);
  ByteString& insertCounterSignature(const ByteString& top, const ByteString& attribute, int depth);

 private:
  int addDigestAlgorithm(const char* method);
  RCertificateSet& targetCertSet();
  RSignerInfos& targetSignerInfos();
  int appendCertificate(const char* method, const ByteString& certificate, int code);
  // The content of a SignedData being made: a PKCS#7 ContentInfo or an
  // EncapsulatedContentInfo, the content left out when detached (codes 5 to
  // 8 of makeSignedData).
  int setSignedContent(RSignedData& signedData);
  // The signatureAlgorithm of a signer with the key algorithm and hash.
  int signatureAlgorithm(const ByteString& keyAlgorithm, int hashAlg, RAlgorithmIdentifier& out,
                         ByteString& detail);
  int counterSign(const ByteString& certificate, const ByteString& privateKey, const ByteString& signedData,
                  int hashAlg, int method, int attrOption);
  // The steps of counterSign, each 0 or its code, handing on what they
  // found in one CounterSigning (in the source).
  struct CounterSigning;
  int counterTarget(const ByteString& signedDataDer, CounterSigning& c);
  int counterSignerId(const ByteString& certificate, const ByteString& privateKey, int idMethod, CounterSigning& c);
  int counterDigestAlgorithm(int hashAlg, CounterSigning& c);
  int counterSignedAttributes(int attrOption, CounterSigning& c);
  int counterSignature(const ByteString& certificate, const ByteString& privateKey, CounterSigning& c);
  int counterRebuild(const ByteString& certificate, CounterSigning& c);

  RCertificateSet m_certSet;
  RDigestAlgorithmIdentifiers m_digestAlgorithms;
  RSignerInfos m_signerInfos;
  // The caller's signed attributes, and the complete set of the signer
  // being built.
  std::vector<ByteString> m_callerAttributes;
  std::unique_ptr<RAttributes> m_pAttributes;
  std::unique_ptr<RSignedData> m_pSignedData;
  std::unique_ptr<RCertificateRevocationLists> m_pCRLs;
  ByteString m_bsContentType;
  ByteString m_bsContent;
  ByteString m_bsSignerCert;
  unsigned char m_ucContentFlags;
  unsigned char m_ucAttrFlags;
  unsigned char m_ucMakeOption;
  int m_nSignerIdMethod;
  int m_nHashAlg;
  int64_t m_tSigningTime;
};
