// Reads a CMS SignedData (RFC 5652), or its PKCS#7 form, given bare or
// inside a ContentInfo of type signedData: takes out the content, the
// certificates and the CRLs and, on request, verifies every SignerInfo
// (signer certificate, signature, messageDigest, contentType, an ESS
// signingCertificate) and every counter-signature below it, at every level.
//
// Verification fails closed: signed attributes without a messageDigest fail
// as a digest mismatch, a signer's without a contentType as a content-type
// mismatch. It proves only that the signatures hold under the certificates
// found in the message or added by the caller; whether those certificates
// are to be trusted (their chain, validity and revocation) is the caller's
// question.
//
// Each parse starts clean: nothing of an earlier input answers for the next
// one; only what the caller supplied (setContent, setContentHash,
// addSignerCert) stays. Methods return 0 or the code of their failing step
// with the trace "[PSignedDataProcess:line]PSignedDataProcess::method-member(code)".
// Certificates are indexed over the message's own first, then the added ones.
//
// `PSignedDataProcess` reads a SignedData, bare or in a ContentInfo, in its
// CMS or PKCS#7 form, takes out content, certificates and CRLs and, on
// request, verifies every SignerInfo and every counter-signature at every
// level (each value of each counterSignature attribute). It checks only
// that the signatures hold under certificates found in the message or added
// by the caller: whether to trust those certificates is the caller's
// question. It fails closed: signed attributes without a messageDigest fail
// as a digest mismatch (19, 13 for a counter-signer), a signer's without a
// contentType with 17; a detached digest without signed attributes fails
// with 4112. Each parse starts clean (only `setContent`, `setContentHash`
// and `addSignerCert` stay); `getSignerInfoCnt` is 0 before a parse,
// `getSignerCert` hands out an empty buffer with its code on failure and
// `getCert` refuses an extendedCertificate (9). Signers by key identifier
// are read in both the [0] EXPLICIT form this library writes and the RFC's
// IMPLICIT one.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ByteString.h"
#include "PObject.h"
#include "RContentInfo.h"
#include "RDigestAlgorithmIdentifiers.h"
#include "REncapsulatedContentInfo.h"
#include "RCertificateSet.h"
#include "RSignerIdentifier.h"
#include "RSignerInfo.h"
#include "RSignerInfos.h"

class PSignedDataProcess : public PObject {
 public:
  PSignedDataProcess();
  ~PSignedDataProcess() override;

  // The content of a detached SignedData; returns the held content. A
  // message that carries content of its own verifies only when that is the
  // same bytes (else 19, as for a digest that differs).
  ByteString& setContent(const ByteString& content);
  // The content's digest in place of the content: the messageDigest is then
  // compared with it.
  void setContentHash(const ByteString& digest);
  // A certificate (DER, kept undecoded) to search for signers.
  int addSignerCert(const ByteString& certificate);

  // Parses; with verify 1 also processSignerInfos.
  int parseSignedData(const ByteString& der, int verify);
  // The internal steps of parseSignedData.
  int processContentInfo(RContentInfo& contentInfo);
  int processEncapContentInfo(REncapsulatedContentInfo& encapContentInfo);
  int processCertificateSet(RCertificateSet& certificateSet);
  int processSignerInfos();
  // The certificate the identifier names: its index and SubjectPublicKeyInfo.
  int haveValidSignerIdentifier(RSignerIdentifier& sid, int& index, ByteString& publicKeyInfo);
  // Verifies a counter-signer's SignerInfo over the counter-signed signature
  // octets, and every counter-signature below it.
  int processCounterSignature(const ByteString& counterSignerInfo, const ByteString& signature);

  // ---- Read-outs ----
  int getVersion() const { return m_nVersion; }
  int getContentType(ByteString& out);
  ByteString& getContent(ByteString& out);
  ByteString& getDataBuffer() { return m_bsBuffer; }
  int getDigestAlgorithmCnt();
  int getDigestAlgorithmIdentifier(int index, ByteString& out);
  int getDigestAlgorithm(int index, ByteString& out);
  // 0 before a parse.
  int getSignerInfoCnt();
  int getSignerInfos(ByteString& out);
  int getSignerInfo(int index, ByteString& out);
  int getCRLCnt();
  int getCRL(int index, ByteString& out);
  int getCRLs(ByteString& out);

  int getCerts(ByteString& out);
  int getCerts(int index, ByteString& out);
  // The certificate of the n-th CertificateChoices; an extendedCertificate
  // is refused with 9.
  int getCert(int index, ByteString& out);
  int getSignerCertCnt();
  // SignerInfo n's certificate in the result buffer; an empty buffer with
  // the error code set on failure.
  ByteString& getSignerCert(int index);
  int getCaPubs(ByteString& out);
  int getCertsBySubjectkey(const ByteString& keyIdentifier, ByteString& out);
  int getCertsByIssueandSerialNumber(const ByteString& issuer, const ByteString& serial, ByteString& out);

  int getSignerInfo_Version(int index, int& version);
  // 0 issuerAndSerialNumber, 1 subjectKeyIdentifier.
  int getSignerInfo_SID(int index, int& kind);
  int getSignerInfo_SID_IssAndSerialNum(int index, ByteString& issuer, ByteString& serial);
  int getSignerInfo_SID_SubjectKeyID(int index, ByteString& keyIdentifier);
  int getSignerInfo_DigestAlg(int index, ByteString& oid);
  int getSignerInfo_SignAlg(int index, ByteString& oid);
  int getSignerInfo_Signature(int index, ByteString& signature);
  int getSignerInfo_SignedAttributes(int index, ByteString& attributes);

  // kind 1 the signed attributes, any other the unsigned ones; with a count
  // output only their number.
  int getSignerAttribute(int kind, int index, int attribute, int* count, ByteString& type, ByteString& value);
  int getSignedAttributeCnt(int index, int& count);
  int getSignedAttribute(int index, int attribute, ByteString& type, ByteString& value);
  int getUnsignedAttributeCnt(int index, int& count);
  int getUnsignedAttribute(int index, int attribute, ByteString& type, ByteString& value);
  // Seconds since 1970 UTC; 0 without a signingTime attribute.
  int getSigningTime(int index, int64_t& time);
  int getSubKeyIdentSignerInfo(const ByteString& keyIdentifier, ByteString& out);
  int getIssuerAndSerialNumSignerInfo(const ByteString& issuer, const ByteString& serial, ByteString& out);

 private:
  void resetParsed();
  int certificateCount() const { return static_cast<int>(m_certs.size() + m_addedCerts.size()); }
  const ByteString& certificateAt(int index) const;
  // SignerInfo n decoded; codes 1 (no parse), 2 and 3 under `method`.
  int decodeSignerInfo(const char* method, int index, RSignerInfo& info);
  // Verifies one SignerInfo (a signer or, with counter set, a counter-signer
  // over `counterSigned`) and queues the counter-signatures below it.
  // `der` is the SignerInfo as sent, `info` its decoding.
  int verifySignerInfo(const char* method, const ByteString& der, RSignerInfo& info, bool counter,
                       const ByteString& counterSigned, std::vector<ByteString>& pending);
  // The steps of verifySignerInfo, each 0 or its code, sharing what the
  // earlier ones found in one Verifying (in the source): the signer's key
  // and hash, what the signature covers and its PSS choice, the signature
  // itself with the signed attributes, one signed attribute, and the
  // counter-signatures below.
  struct Verifying;
  int verifierKey(RSignerInfo& info, Verifying& v);
  int coveredData(const ByteString& counterSigned, RSignerInfo& info, Verifying& v);
  int verifySignedAttributes(const ByteString& der, RSignerInfo& info, Verifying& v);
  int checkSignedAttribute(const ByteString& encoded, const ByteString& digest, Verifying& v, bool& sawDigest,
                           bool& sawType);
  int queueCounterSignatures(RSignerInfo& info, const Verifying& v, std::vector<ByteString>& pending);
  int parseCertificateChoices(const ByteString& choice);

  // m_ucFlags: what the caller supplied.
  enum : unsigned char { kHashSupplied = 0x01, kContentSupplied = 0x02 };

  unsigned char m_bIsContentInfo;
  int m_nVersion;
  unsigned char m_ucFlags;
  bool m_bEmbeddedContent;  // the message carries its content
  ByteString m_bsBuffer;
  ByteString m_bsContentType;
  ByteString m_bsContent;
  ByteString m_bsSuppliedContent;
  std::vector<ByteString> m_certs;
  std::vector<ByteString> m_addedCerts;
  ByteString m_bsCertSet;
  std::unique_ptr<std::vector<ByteString>> m_pCRLs;
  ByteString m_bsCRLs;
  std::vector<unsigned char> m_isSigner;
  bool m_bSignersProcessed;
  std::unique_ptr<RSignerInfos> m_pSignerInfos;
  std::unique_ptr<RDigestAlgorithmIdentifiers> m_pDigestAlgorithmIds;
};
