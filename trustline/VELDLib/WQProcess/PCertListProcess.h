// One X.509 CRL decoded and checked: with the issuer's certificate its
// signature, key usage and identifiers; with a subject certificate whether
// it is the right CRL for that certificate (distribution point, indirect
// CRL, scope). Afterwards it answers whether a serial number is revoked and
// hands out its fields, its extensions and its entries. Times are 64-bit
// seconds since 1970-01-01 UTC; no time is compared with the clock here.
//
// `PCertListProcess` reads a CRL, checks it against the issuer's
// certificate (name, signature over the body as signed, cRLSign, key
// identifier, authority names and serial) and a subject certificate
// (distribution point, indirect CRL, scope), keeps up to 15 extension
// values with their readers and answers `isRevoked` through a sorted index
// of the serials made at the first question (the first entry of equal
// serials answers). Each parse starts clean, extension table included; a
// CRL limited to CA certificates is refused only for a subject certificate
// that is no CA, so the facade, which gives none, reads it. Times are
// 64-bit and never compared with the clock here. The fixture script
// `tests/make_crl_fixtures.sh` makes CRLs with `openssl ca` and
// python3-cryptography under a small CA with openssl's verdicts beside
// them; `fuzz_general_name`, `fuzz_crl_dist_points` and `fuzz_crl` read
// arbitrary names, extension values and CRLs; `trustline_crl_benchmark`
// reads a CRL of 10,000 entries and asks 1,000 questions beside OpenSSL.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "PObject.h"

class RCertificateList;
class RTBSCertList;
class RTBSCertificate;
class RGeneralName;
class RGeneralNames;

constexpr int CRL_EXTENSION_MAX_CNT = 15;

class PCertListProcess : public PObject {
 public:
  PCertListProcess();
  ~PCertListProcess() override;
  PCertListProcess(const PCertListProcess&) = delete;
  PCertListProcess& operator=(const PCertListProcess&) = delete;

  // Strict profile: version, authority key identifier, CRL number and entry
  // reason codes required.
  void setMandatory(bool mandatory) { m_bMandatory = mandatory; }

  // The CRL as DER; either certificate may be null. Every parse starts
  // clean (the extension table included). A CRL limited to CA certificates
  // is refused only for a subject certificate that is no CA: the scope
  // checks run only with a subject certificate. A CRL whose outer
  // signatureAlgorithm is not the TBSCertList's signature field is refused
  // with 56, with or without certificates. An issuer whose key (or its
  // pairing with the CRL's digest) has no verifier here gives 4114, not the
  // 21 of a signature that does not hold.
  int parseCertList(const ByteString& crl, const ByteString* issuerCert,
                    const ByteString* subjectCert);
  // `serial` as integer octets without a sign octet; `index`, when given,
  // gets the first matching entry's position.
  int isRevoked(const ByteString& serial, bool& revoked, int* index);

  int getVersion() const { return m_nVersion; }
  int getSignature(ByteString& oid, ByteString* value) const;
  int getThisUpdate(int64_t& time) const;
  int getNextUpdate(int64_t& time) const;
  ByteString& getIssuerDN(ByteString& out) const;
  int getRevokedCertCnt() const { return m_nRevokedCnt; }

  // Readers of the stored extensions: 4096 when absent (outputs
  // untouched), 1 when the stored value cannot be fetched.
  int getAuthorityKeyIdentifier(ByteString& keyId, ByteString& issuerDN, ByteString& serial);
  int getIssuerAltName(ByteString& value);
  int getCRLNumber(ByteString& number);
  int getDeltaCRLIndicator(ByteString& baseNumber);
  int getIssuingDistributionPoint(ByteString& value);
  int getIssuingDistributionPoint(ByteString& distributionPoint, bool& onlyUserCerts,
                                  bool& onlyCACerts, ByteString& onlySomeReasons,
                                  bool& indirectCRL, bool& onlyAttributeCerts);
  int getFreshestCRL(ByteString& value);
  int getCRLScope(ByteString& value);
  int getStatusReferral(ByteString& value);
  int getCRLStreamIdentifier(ByteString& identifier);
  int getOrderedList(int& ordered);
  int getDeltaInformation(ByteString& deltaLocation, int64_t& nextDelta);
  int getBaseUpdate(int64_t& time);
  // Entry `index` with its entry extensions.
  int getRevokedCertificate(int index, ByteString& serial, int64_t& revocationDate,
                            int& reasonCode, ByteString& holdInstruction,
                            int64_t& invalidityDate, ByteString& certificateIssuer);

  int checkAuthorityKeyIdentifier(const ByteString& value, const ByteString& issuerKeyId,
                                  const ByteString* issuersIssuer, const ByteString* issuerSerial);
  int existMatchName(RGeneralNames& first, RGeneralNames& second, bool& found);
  int setExtension(int position, const ByteString& value);
  int getExtension(int position, ByteString& value);

 private:
  int lookUp(const char* method, int position, const char* absentText, ByteString& value);
  int readInteger(const char* method, int position, const char* absentText,
                  const char* negativeText, ByteString& out);
  // The first name of `names`, which must be a directory name, into `name`:
  // codes `first`, `first` + 1 and `first` + 2 when it cannot be taken
  // (under `listLabel`), does not decode, or is no directory name
  // (`notDirectory` as the text).
  int firstDirectoryName(const char* method, const char* listLabel, int first, RGeneralNames& names,
                         const char* notDirectory, RGeneralName& name);
  int checkIssuingDistributionPoint(const ByteString& value, bool indirect, bool subjectGiven,
                                    bool subjectIsCA, const ByteString& subjectDPs);

  // The steps of parseCertList, each 0 or its code, and what the subject
  // and issuer certificates tell the checks of the CRL's extensions.
  struct CrlContext;
  // Nothing of an earlier CRL may answer for this one.
  void resetCertList();
  // The CRL decoded, its version and issuer name (codes 4110, 2, 5 to 7).
  int decodeCertList(const ByteString& crl, bool& hasVersion);
  // The subject's distribution points: an indirect CRL, and whether the
  // subject is a CA (codes 8 to 15).
  int readDistributionPoints(const ByteString& subjectCert, CrlContext& context);
  // The issuer certificate: its name, key usage and key identifier, and
  // the CRL's signature under its key (codes 16, 17, 19 to 27, 4114).
  int checkIssuer(const ByteString& issuerCert, CrlContext& context);
  int verifyCrlSignature(RTBSCertificate& issuer);
  // The CRL extensions checked and indexed by kind (codes 29 to 48).
  int indexExtensions(bool hasVersion, const CrlContext& context);
  // The revoked serials in CRL order (codes 52, 53).
  int readRevokedSerials();

  bool m_bMandatory;
  // The decoded CRL, kept whole: its TBSCertList is read in place rather
  // than decoded a second time.
  std::unique_ptr<RCertificateList> m_pCertList;
  RTBSCertList* m_pTBSCertList;
  // The revoked serials in CRL order, and their positions in serial order
  // once a question was asked, so a lookup does not walk the list.
  std::vector<std::string> m_serialNums;
  std::vector<int> m_serialOrder;
  int m_nRevokedCnt;
  int m_nVersion;
  int64_t m_nThisUpdate;
  int64_t m_nNextUpdate;
  ByteString m_bsSignatureAlg;
  ByteString m_bsSignature;
  ByteString m_bsIssuerDN;
  int m_nIndex;
  int m_pCrlExtIndex[CRL_EXTENSION_MAX_CNT];
  std::vector<ByteString> m_crlExtensions;
};
