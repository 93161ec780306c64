// One X.509 certificate, decoded once and then asked about: its fields as
// DER, OID text or DN text, the digest of its to-be-signed body, and its
// extensions through an index built while parsing (one slot per known
// extension OID), so that a getter of a known extension never searches.
//
// Getters that answer with a byte string fill the result buffer, set the
// error code (0 on success) and return the buffer; parse and int getters
// report through their return value. Every getter that needs a parsed
// certificate reports 1 before one is parsed.
//
// `PCertUtil` decodes a certificate once and answers from it: fields as
// DER, OID text, display names or DN text, the validity as 64-bit instants,
// the digest of the to-be-signed body as received, and its extensions
// through an index built while parsing (one slot per known OID, the last of
// a repeated one; every unrecognised extension listed, critical or not), so
// a getter of a known extension never searches. Getters before a successful
// parse report 1 rather than answer from an earlier certificate; a re-parse
// starts from an empty index. The private-key-usage-period readers take
// both the two untagged times and the [0]/[1] IMPLICIT form that
// certificates carry (an absent time is 4096).
#pragma once

#include <cstdint>
#include <vector>

#include "ByteString.h"
#include "PObject.h"

class RObject;
class RCertificate;
class RTBSCertificate;
class RAlgorithmIdentifier;
class RRDNSequence;
class RValidity;
class RSubjectPublicKeyInfo;
class RExtensions;

class PCertUtil : public PObject {
 public:
  // The known extensions, in the order parsing compares their OIDs.
  enum Slot : int {
    kAuthorityKeyIdentifier,
    kSubjectKeyIdentifier,
    kKeyUsage,
    kPrivateKeyUsagePeriod,
    kCertificatePolicies,
    kPolicyMappings,
    kIssuerAlterNames,
    kSubjectAlternativeNames,
    kSubjectDirectoryAttributes,
    kBasicConstraints,
    kNameConstraints,
    kPolicyConstraints,
    kExtendedKeyUsage,
    kCRLDistributionPoints,
    kAuthorityInformationAccess,
    kProcuration,
    kDomainInformation,
    kInhibitAnyPolicy,
    kFreshestCRL,
    kSubjectInfoAccess,
    kQCStatements,
    kSubjectAnnexedInfo,
    kSlotCount
  };

  PCertUtil();
  // Parses at once; the parse's result is the error code.
  explicit PCertUtil(const ByteString& der);
  ~PCertUtil() override;
  PCertUtil(const PCertUtil&) = delete;
  PCertUtil& operator=(const PCertUtil&) = delete;

  // 0, or 1 not a SEQUENCE, 2 an empty one, 3 not a certificate, 4 the
  // version does not fit an int, 5/6 a unique identifier unreadable, 7/8 an
  // extension unreadable (the slots of the earlier ones stay filled).
  int parseCertificate(const ByteString& der);

  // The TBSCertificate exactly as received (not the result buffer).
  ByteString& getTBSCertificate();
  int getVersion() const { return m_nVersion; }
  int getExtensionCount() const { return m_nExtensionCount; }
  // The slot's position in the extension list, -1 when absent.
  int getExtensionIndex(Slot slot) const { return m_nSlots[slot]; }

  // The serial number's content octets; unless raw, a leading 0x00 of a
  // longer value is dropped (a leading 0xFF stays).
  ByteString& getSerialNo(bool raw);
  ByteString& getSignature();
  ByteString& getIssuer();
  ByteString& getIssuerDN();
  ByteString& getSubject();
  ByteString& getSubjectDN();
  ByteString& getValidity();
  // 64-bit instants; 0 with error code 1 before a parse.
  int64_t getValidityNotBefore_value();
  int64_t getValidityNotAfter_value();
  ByteString& getSubjectPublicKeyInfo();
  // The display name; the outs (either may be null) get the OID text and
  // the parameters' encoding (empty when absent).
  ByteString& getSubjectPublicKeyAlgorithm(ByteString* oid = nullptr, ByteString* parameters = nullptr);
  ByteString& getSubjectPublicKey();
  ByteString& getIssuerUniqueID();
  ByteString& getSubjectUniqueID();
  // The outer signature algorithm's OID text; `name` its display name.
  ByteString& getCertSignatureAlgorithmValue(ByteString& name);
  ByteString& getCertSignatureValue();
  // The digest OID text; `digest` the digest of the TBSCertificate as
  // received, `digestName` its name.
  ByteString& getCertTBSCertificateHash(ByteString& digest, ByteString& digestName);
  // A Name's DER to DN text: 0, 1 not a Name, 2 no text for it.
  int getDN(const ByteString& name, ByteString& text);

  // Extensions by position (from 0, certificate order).
  ByteString& getExtensions();
  ByteString& getExtension(int position);
  ByteString& getExtensionID(int position);
  int getExtensionCritical(int position, bool& critical);
  ByteString& getExtensionValue(int position);
  int getUnknownExtensionCount() const { return static_cast<int>(m_nUnknownExtensions.size()); }
  // The i-th unrecognised extension's position; -1 out of range.
  int getUnknownExtensionIndex(int i) const;

  // The value of one known extension (its extnValue content); 4096 when
  // the certificate does not carry it.
  ByteString& getAuthorityKeyIdentifier();
  ByteString& getPrivateKeyUsagePeriod();
  ByteString& getCertPolicy();
  ByteString& getploicyMapping();
  ByteString& getSubjectAltNames();
  ByteString& getIssuerAltNames();
  ByteString& getSubjectDirAttributes();
  ByteString& getBasicConstraints();
  ByteString& getNameConstraints();
  ByteString& getploicyConstraints();
  ByteString& getExtendedKeyUsage();
  ByteString& getCRLDistributionPoints();
  ByteString& getAuthorityInformationAccess();
  ByteString& getProcuration();
  ByteString& getDomainInformation();
  ByteString& getFreshestCRL();
  ByteString& getSubjectInfoAccess();
  ByteString& getQCStatements();
  ByteString& getSubjectAnnexedInfo();

  // One element of a known extension, decoded.
  ByteString& get_SubjectKeyIdentifier_value();
  ByteString& get_KeyUsage_value(int& unusedBits);
  // Both forms of the period: two untagged times, or the optional [0]/[1]
  // IMPLICIT GeneralizedTimes; a time the value leaves out is 4096.
  int getPriKeyUsagePeriod_Before(int64_t& time);
  int getPriKeyUsagePeriod_After(int64_t& time);
  int getcertPolicyCNT(int& count);
  ByteString& getPolicyIdentifier(int index);
  int getSubjectDirAttribute_CNT(int& count);
  ByteString& getSubjectDirAttribute_Type(int index);
  ByteString& getSubjectDirAttribute_Value(int index);
  int getBasicConstraints_cA(bool& cA);
  int getBasicConstraints_pathLenConstraint(int& pathLen);
  ByteString& getInhibitAnyPolicy(int* skipCerts = nullptr);

 private:
  void reset();
  // Whether a TBSCertificate is parsed; if not, failure 1 under `member`.
  bool parsed(const char* method, const char* member, const char* message);
  // A member record's answer: `value` in the result buffer, or failure
  // `code` with the record's trace when the record reports an error.
  ByteString& answer(const char* method, const char* member, RObject& record, const ByteString& value, int code);
  ByteString& nameText(bool issuer, const char* method);
  // The slot's value into the result buffer; absence is told with the
  // slot's own text unless `absent` names another.
  ByteString& knownValue(Slot slot, const char* method);
  int fetchKnown(Slot slot, const char* method, const char* absent = nullptr);
  int privateKeyUsageTime(const char* method, int which, int64_t& time);
  int subjectDirAttribute(const char* method, int index, ByteString& attribute);

  ByteString m_bsTBSCert;
  RCertificate* m_pCert;
  RTBSCertificate* m_pTBSCert;
  int m_nVersion;
  ByteString m_bsSerialNo;
  RAlgorithmIdentifier* m_pSignature;
  RRDNSequence* m_pIssuer;
  RValidity* m_pValidity;
  RRDNSequence* m_pSubject;
  RSubjectPublicKeyInfo* m_pSubjectPublicKeyInfo;
  ByteString m_bsIssuerUniqueID;
  ByteString m_bsSubjectUniqueID;
  int m_nExtensionCount;
  RExtensions* m_pExtensions;
  int m_nSlots[kSlotCount];
  std::vector<int> m_nUnknownExtensions;
};
