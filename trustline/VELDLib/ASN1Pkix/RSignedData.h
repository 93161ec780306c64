// SignedData ::= SEQUENCE {
//   version          CMSVersion,
//   digestAlgorithms DigestAlgorithmIdentifiers,
//   encapContentInfo EncapsulatedContentInfo,
//   certificates     [0] IMPLICIT CertificateSet OPTIONAL,
//   crls             [1] IMPLICIT RevocationInfoChoices OPTIONAL,
//   signerInfos      SignerInfos }
// The third component is read in one of two forms, which the content-form
// flag (isContentInfo) names: the CMS EncapsulatedContentInfo, or the
// PKCS#7 ContentInfo when its [0] content is something other than an OCTET
// STRING. The certificate and CRL sets are tagged again at every encoding,
// so a decoded SignedData is written with A0 and A1 again. Beside its
// members the record keeps the SignedData as it came (getEncodedSignedData):
// its signer infos and their signed attributes, which the signatures cover,
// exactly as they were sent.
#pragma once

#include "ASN1Integer.h"
#include "RCertificateRevocationLists.h"
#include "RCertificateSet.h"
#include "RContentInfo.h"
#include "RDigestAlgorithmIdentifiers.h"
#include "REncapsulatedContentInfo.h"
#include "RObject.h"
#include "RSignerInfos.h"

namespace veld {
namespace record {
class Decoder;
}  // namespace record
}  // namespace veld

class RSignedData : public RObject {
 public:
  // Bits of getBitMask.
  enum : unsigned char { kCertificates = 0x01, kCrls = 0x02 };

  RSignedData();
  R_RECORD_INTERFACE(RSignedData);

  // 0 to 4; otherwise 1 "version", 2 "m_version" when the integer refuses it.
  int setVersion(int version);
  // Through DER: 1 "data", 2 under the member's label.
  int setDigestAlgorithms(RDigestAlgorithmIdentifiers& algorithms);
  int setSignerInfos(RSignerInfos& signerInfos);
  // Through DER with the codes 2 "data" and 3 under the member's label; on
  // success the third component takes the form of the argument.
  int setEncapContentInfo(REncapsulatedContentInfo& info);
  int setContentInfo(RContentInfo& info);
  // Through DER (1 "data", 2 the member), then tagged [0] / [1] IMPLICIT and
  // marked present.
  int setCertificates(RCertificateSet& certificates);
  int setCrls(RCertificateRevocationLists& crls);

  int getVersion();
  RDigestAlgorithmIdentifiers& getDigestAlgorithms() { return m_digestAlgorithms; }
  REncapsulatedContentInfo& getEncapContentInfo() { return m_encapContentInfo; }
  RContentInfo& getContentInfo() { return m_contentInfo; }
  // The members, present or not; error code 0.
  RCertificateSet& getCertificates();
  RCertificateRevocationLists& getCrls();
  RSignerInfos& getSignerInfos() { return m_signerInfos; }
  unsigned char getBitMask() const { return m_ucBitMask; }
  // 1 when the third component is the PKCS#7 ContentInfo, 0 for the CMS form.
  unsigned char isContentInfo() const { return m_ucContentForm; }
  // The SignedData as last decoded: its components exactly as they came
  // under a plain SEQUENCE header; empty before a successful decode.
  ByteString& getEncodedSignedData() { return m_bsEncodedSignedData; }

 private:
  static const veld::record::Layout& layout();
  int decodeThird(veld::record::Decoder& d);

  unsigned char m_ucContentForm;
  unsigned char m_ucBitMask;
  ASN1Integer m_version;
  RDigestAlgorithmIdentifiers m_digestAlgorithms;
  REncapsulatedContentInfo m_encapContentInfo;
  RContentInfo m_contentInfo;
  RCertificateSet m_certificates;
  RCertificateRevocationLists m_crls;
  RSignerInfos m_signerInfos;
  ByteString m_bsEncodedSignedData;
};
