/*
 * Decodes one CRL, checks it against optional issuer and subject certificates, and then answers
 * questions about it. parseCertList runs its steps in a fixed order: resetCertList,
 * decodeCertList, readDistributionPoints, the comparison of the outer and inner algorithms,
 * checkIssuer (which verifies the signature), the update times, indexExtensions and
 * readRevokedSerials. Each step returns 0 or the code it set with SET_ERROR, and the first nonzero
 * code ends the parse. The steps share a CrlContext filled from the two certificates, and
 * m_pTBSCertList, which points into the kept m_pCertList. Recognized extension values go into
 * m_crlExtensions through setExtension, with m_pCrlExtIndex mapping each Position to its slot, and
 * isRevoked searches m_serialNums through a sorted index built on demand.
 */
#include "PCertListProcess.h"

#include <algorithm>

#include "ASN1BitString.h"
#include "ASN1OctetString.h"
#include "PAlgorithmUtil.h"
#include "PPublicKey.h"
#include "RAuthorityKeyIdentifier.h"
#include "RBasicConstraints.h"
#include "RCRLDistPointsSyntax.h"
#include "RCertificate.h"
#include "RCertificateList.h"
#include "RDistributionPoint.h"
#include "RExtension.h"
#include "RGeneralNames.h"
#include "RIssuingDistributionPoint.h"
#include "RRevokedCertificate.h"
#include "RTBSCertList.h"
#include "UDNSettings.h"
#include "WQAlgID.h"
#include "WQHash.h"
#include "internal/SignerSignature.h"

namespace {

// Class name passed to every SET_ERROR call in this file.
constexpr const char kClass[] = "PCertListProcess";
// parseCertList's code for a CRL whose outer signatureAlgorithm differs
// from the signature field of its TBSCertList; past the codes of the other
// check sites.
constexpr int kAlgorithmMismatch = 56;

// Slots of m_pCrlExtIndex. Positions 0 to 2 are filled by checkAuthorityKeyIdentifier, 3 and 6 by
// indexExtensions after their checks, and the rest through kStored; all 14 fit within the table's
// 15 entries.
enum Position {
  kAuthKeyId = 0,
  kAuthCertIssuer = 1,
  kAuthCertSerial = 2,
  kIssuerAltName = 3,
  kCRLNumber = 4,
  kDeltaCRLIndicator = 5,
  kIssuingDP = 6,
  kFreshestCRL = 7,
  kCRLScope = 8,
  kStatusReferrals = 9,
  kCRLStreamId = 10,
  kOrderedList = 11,
  kDeltaInfo = 12,
  kBaseUpdateTime = 13,
};

// The extensions kept as they come, by their table position.
struct Stored {
  const char* oid;
  int position;
};
// Extensions taken with no check of their content: indexExtensions scans this table and stores the
// raw extnValue at the listed position. An OID found neither here nor among the cases handled
// before the scan counts as unknown.
constexpr Stored kStored[] = {
    {"2 5 29 20", kCRLNumber},     {"2 5 29 27", kDeltaCRLIndicator}, {"2 5 29 46", kFreshestCRL},
    {"2 5 29 44", kCRLScope},      {"2 5 29 45", kStatusReferrals},   {"2 5 29 40", kCRLStreamId},
    {"2 5 29 47", kOrderedList},   {"2 5 29 53", kDeltaInfo},         {"2 5 29 51", kBaseUpdateTime},
};

}  // namespace

PCertListProcess::PCertListProcess()
    : m_bMandatory(false),
      m_pTBSCertList(nullptr),
      m_nRevokedCnt(0),
      m_nVersion(0),
      m_nThisUpdate(0),
      m_nNextUpdate(0),
      m_nIndex(0) {
  // -1 marks a position as absent; getExtension and the strict-profile checks in parseCertList
  // test for it.
  for (int& slot : m_pCrlExtIndex) slot = -1;
}

// Defined here, where RCertificateList is a complete type, so the unique_ptr can destroy it.
PCertListProcess::~PCertListProcess() = default;

// What the subject and issuer certificates tell the checks of the CRL's
// extensions.
struct PCertListProcess::CrlContext {
  // Set when a subject certificate was passed; the distribution point match and the scope checks
  // run only then.
  bool subjectGiven = false;
  bool indirect = false;  // a distribution point's cRLIssuer names the CRL's issuer
  // Taken from the subject's basicConstraints cA flag; it stays false when that extension is
  // absent.
  bool subjectIsCA = false;
  ByteString subjectDPs;  // the subject's CRL distribution points extension
  // The issuer fields stay empty without an issuer certificate. An empty issuerKeyId skips the key
  // identifier comparison of the AKI, and issuersIssuer holds the issuer certificate's own issuer
  // name as DER.
  bool issuerGiven = false;
  ByteString issuerKeyId, issuerAltName, issuersIssuer, issuerSerial;
};

int PCertListProcess::parseCertList(const ByteString& crl, const ByteString* issuerCert,
                                    const ByteString* subjectCert) {
  const char* method = "parseCertList";
  // Clears the previous CRL's results first, so an early return leaves nothing of that CRL to
  // read.
  resetCertList();
  bool hasVersion = false;
  if (const int code = decodeCertList(crl, hasVersion)) return code;
  RCertificateList& certList = *m_pCertList;
  RTBSCertList& tbs = *m_pTBSCertList;
  CrlContext context;
  context.subjectGiven = subjectCert != nullptr;
  if (subjectCert != nullptr) {
    // Read before the extensions are indexed, because indexExtensions needs the indirect flag, the
    // CA flag and the distribution points this leaves in context.
    if (const int code = readDistributionPoints(*subjectCert, context)) return code;
  }

  // The algorithm named outside the signed body must be the one named inside
  // it: the outer field is not signed, and a CRL whose two fields differ
  // would be verified under an algorithm its issuer never stated.
  const ByteString signedAlg = tbs.getSignature().toASN1Object();
  const ByteString outerAlg = certList.getSignatureAlgorithm().toASN1Object();
  // An empty inner encoding is refused as well, so two empty encodings can never pass as equal.
  if (signedAlg.getLength() == 0 || !(signedAlg == outerAlg)) {
    return SET_ERROR(kClass, method, "signatureAlgorithm", kAlgorithmMismatch,
                     "CRL signatureAlgorithm is different from the signature of TBSCertList.");
  }
  // Stored before checkIssuer because verifyCrlSignature verifies m_bsSignature and names
  // m_bsSignatureAlg in its message.
  m_bsSignatureAlg = tbs.getSignature().getAlgorithm();
  m_bsSignature = certList.getSignature();
  // The error state is read after both getters above, so a failure while taking either one ends
  // the parse with 18.
  if (certList.getError() != 0) {
    return SET_ERROR(kClass, method, "certList", 18, certList.getErrorMessage().getString());
  }
  context.issuerGiven = issuerCert != nullptr;
  if (issuerCert != nullptr) {
    // Runs before indexExtensions, which compares the CRL's authority key identifier and issuer
    // alternative name with what this leaves in context.
    if (const int code = checkIssuer(*issuerCert, context)) return code;
  }

  m_nThisUpdate = tbs.getThisUpdate().getTime();
  // nextUpdate is required on every parse, not only under the strict profile.
  if (!(tbs.getBitMask() & RTBSCertList::kNextUpdate)) {
    return SET_ERROR(kClass, method, "m_bMandatory", 28, "NaxtUpdate does not exist.");
  }
  m_nNextUpdate = tbs.getNextUpdate().getTime();
  if (tbs.getBitMask() & RTBSCertList::kCrlExtensions) {
    if (const int code = indexExtensions(hasVersion, context)) return code;
  }
  // Under the strict profile, indexExtensions must have stored at least one of the three authority
  // key identifier parts, and also the CRL number.
  if (m_bMandatory) {
    if (m_pCrlExtIndex[kAuthKeyId] < 0 && m_pCrlExtIndex[kAuthCertIssuer] < 0 &&
        m_pCrlExtIndex[kAuthCertSerial] < 0) {
      return SET_ERROR(kClass, method, "m_bMandatory", 49, "CRL Extension AuthorityKeyIdentifier does not exist.");
    }
    if (m_pCrlExtIndex[kCRLNumber] < 0) {
      return SET_ERROR(kClass, method, "m_bMandatory", 50, "CRL Extension CRLNumber does not exist.");
    }
  }

  // Runs last, so a CRL refused by any check above leaves no serials to answer from; this step's
  // code is the parse's result.
  return readRevokedSerials();
}

void PCertListProcess::resetCertList() {
  m_nIndex = 0;
  for (int& slot : m_pCrlExtIndex) slot = -1;
  m_crlExtensions.clear();
  m_serialNums.clear();
  m_serialOrder.clear();
  m_nRevokedCnt = 0;
  m_nVersion = 0;
  m_nThisUpdate = m_nNextUpdate = 0;
}

int PCertListProcess::decodeCertList(const ByteString& crl, bool& hasVersion) {
  const char* method = "parseCertList";
  // Cleared first, so a failed decode leaves no pointer into the previous body.
  m_pTBSCertList = nullptr;
  // The list object is made once and reused by later parses, with fromASN1Object refilling it.
  if (!m_pCertList) m_pCertList.reset(new RCertificateList());
  RCertificateList& certList = *m_pCertList;
  if (certList.fromASN1Object(crl) != 0) {
    return SET_ERROR(kClass, method, "certList", POBJECT_BAD_CRL, certList.getErrorMessage().getString());
  }
  // Called for its error state: a body whose encoding cannot be taken ends the parse with code 2.
  certList.getEncodedTBSCertList();
  if (certList.getError() != 0) {
    return SET_ERROR(kClass, method, "pTBSCertList", 2, certList.getErrorMessage().getString());
  }
  RTBSCertList& tbs = certList.getTBSCertList();
  m_pTBSCertList = &tbs;
  // The stored value 1 means version 2, the only version accepted. An absent field is allowed
  // unless the strict profile is on.
  hasVersion = (tbs.getBitMask() & RTBSCertList::kVersion) != 0;
  if (hasVersion) {
    const int version = tbs.getVersion();
    if (version != 1) {
      ByteString message;
      message.format("CRL version(%d) is not CRL Version2(1)", version);
      return SET_ERROR(kClass, method, "nVersion", 5, message.getString());
    }
    m_nVersion = 1;
  } else if (m_bMandatory) {
    return SET_ERROR(kClass, method, "m_bMandatory", 6, "CRL Version does not exist.");
  }
  // The issuer name as text, which getIssuerDN hands out.
  if (UDNSettings::RDN2Str(tbs.getIssuer(), m_bsIssuerDN) != 0) {
    return SET_ERROR(kClass, method, "UDNSettings::RDN2Str", 7, "Make DN String failed.");
  }
  return 0;
}

int PCertListProcess::readDistributionPoints(const ByteString& subjectCert, CrlContext& context) {
  const char* method = "parseCertList";
  RTBSCertList& tbs = *m_pTBSCertList;
  RCertificate subject;
  if (subject.fromASN1Object(subjectCert) != 0) {
    return SET_ERROR(kClass, method, "subCert", 8, subject.getErrorMessage().getString());
  }
  RExtensions& exts = subject.getTBSCertificate().getExtensions();
  for (int i = 0; i < exts.getCount(); ++i) {
    RExtension ext;
    if (ext.fromASN1Object(exts.get(i)) != 0) {
      return SET_ERROR(kClass, method, "extension", 9, ext.getErrorMessage().getString());
    }
    const ByteString oid = ext.getExtensionID();
    // CRL distribution points: the raw value is kept for the IDP check. Every directory name in
    // any point's cRLIssuer must equal the CRL's issuer, else code 14, and one match marks the CRL
    // as indirect.
    if (oid == "2 5 29 31") {
      context.subjectDPs = ext.getExtnValue();
      RCRLDistPointsSyntax dps;
      if (dps.fromASN1Object(context.subjectDPs) != 0) {
        return SET_ERROR(kClass, method, "crlDPs", 10, dps.getErrorMessage().getString());
      }
      for (int d = 0; d < dps.getCount(); ++d) {
        RDistributionPoint dp;
        if (dp.fromASN1Object(dps.get(d)) != 0) {
          return SET_ERROR(kClass, method, "dp", 11, dp.getErrorMessage().getString());
        }
        if (!(dp.getBitMask() & RDistributionPoint::kCRLIssuer)) continue;
        RGeneralNames& names = dp.getCRLIssuer();
        for (int n = 0; n < names.getCount(); ++n) {
          RGeneralName name;
          if (name.fromASN1Object(names.get(n)) != 0) {
            return SET_ERROR(kClass, method, "genName", 12, name.getErrorMessage().getString());
          }
          // Only directory names can be compared with the issuer name; other name forms are passed
          // over.
          if (name.getBitMask() != RGeneralName::kDirectoryName) continue;
          RRDNSequence issuer;
          if (issuer.fromASN1Object(name.getDirectoryName()) != 0) {
            return SET_ERROR(kClass, method, "crlIssuer", 13, issuer.getErrorMessage().getString());
          }
          if (UDNSettings::CompareRDN(issuer, tbs.getIssuer()) != 0) {
            return SET_ERROR(kClass, method, "crlIssuer", 14,
                             "The issuer field in the CRL does not matches cRLIssuer in the DP.");
          }
          context.indirect = true;
        }
      }
    } else if (oid == "2 5 29 19") {
      // basicConstraints feeds subjectIsCA for the onlyContainsUserCerts and onlyContainsCACerts
      // checks.
      RBasicConstraints constraints;
      if (constraints.fromASN1Object(ext.getExtnValue()) != 0) {
        return SET_ERROR(kClass, method, "basicConsts", 15, constraints.getErrorMessage().getString());
      }
      context.subjectIsCA = constraints.getCA();
    }
  }
  return 0;
}

int PCertListProcess::checkIssuer(const ByteString& issuerCert, CrlContext& context) {
  const char* method = "parseCertList";
  RTBSCertList& tbs = *m_pTBSCertList;
  RCertificate issuer;
  if (issuer.fromASN1Object(issuerCert) != 0) {
    return SET_ERROR(kClass, method, "issCert", 16, issuer.getErrorMessage().getString());
  }
  RTBSCertificate& itbs = issuer.getTBSCertificate();
  // The issuer certificate must be the one whose subject is the CRL's issuer name.
  if (UDNSettings::CompareRDN(itbs.getSubject(), tbs.getIssuer()) != 0) {
    return SET_ERROR(kClass, method, "bsIssuerDn", 17,
                     "CRL Issuer Dn is different from Issuer Certificate subjectName.");
  }
  // Kept for the AKI's authorityCertIssuer and serial comparisons in indexExtensions.
  context.issuersIssuer = itbs.getIssuer().toASN1Object();
  context.issuerSerial = itbs.getSerialNumberByteString(false);
  // The signature is verified before the issuer's extensions are read, so a bad signature is
  // reported even when the key usage would also fail.
  if (const int code = verifyCrlSignature(itbs)) return code;
  RExtensions& exts = itbs.getExtensions();
  bool haveKeyId = false;
  for (int i = 0; i < exts.getCount(); ++i) {
    RExtension ext;
    if (ext.fromASN1Object(exts.get(i)) != 0) {
      return SET_ERROR(kClass, method, "extension", 22, ext.getErrorMessage().getString());
    }
    const ByteString oid = ext.getExtensionID();
    // subjectKeyIdentifier: its octet-string content becomes the key id compared with the CRL's
    // AKI.
    if (oid == "2 5 29 14") {
      ASN1OctetString keyId;
      if (keyId.fromASN1Object(ext.getExtnValue()) != 0) {
        return SET_ERROR(kClass, method, "asnOct", 23, keyId.getErrorMessage().getString());
      }
      context.issuerKeyId = keyId.getValue();
      haveKeyId = true;
    } else if (oid == "2 5 29 17") {
      // subjectAltName, kept encoded and compared byte for byte with the value of the CRL's
      // issuerAltName.
      context.issuerAltName = ext.getExtnValue();
    } else if (oid == "2 5 29 15") {
      ASN1BitString usage;
      if (usage.fromASN1Object(ext.getExtnValue()) != 0) {
        return SET_ERROR(kClass, method, "keyUsage", 24, usage.getErrorMessage().getString());
      }
      int unused = 0;
      const ByteString bits = usage.getBitString(unused);
      // The first octet of the key usage bits holds bits 0 to 7 from its high bit down, so 0x02 is
      // bit 6, cRLSign. For example, an octet of 0x06 passes and 0x04 is refused with 25. An
      // issuer certificate with no key usage extension is not refused here.
      if (bits.getLength() == 0 || (bits.getBytes()[0] & 0x02) == 0) {
        return SET_ERROR(kClass, method, "asnOct", 25, "The KeyUsage in the IssuerCert does not have crlSign bit.");
      }
    }
  }
  // Without a subjectKeyIdentifier, the key id is the SHA-1 digest of the subject public key bit
  // string.
  if (!haveKeyId) {
    RSubjectPublicKeyInfo& spki = itbs.getSubjectPublicKeyInfo();
    const ByteString key = spki.getSubjectPublicKey();
    if (spki.getError() != 0) {
      return SET_ERROR(kClass, method, "pSubjectPublicKeyInfo", 26, spki.getErrorMessage().getString());
    }
    WQHash hash;
    if (hash.DigestData(ALGID_SHA1, key, context.issuerKeyId, 1) != 0) {
      return SET_ERROR(kClass, method, "hash", 27, "Making Subject PublicKey's digest is failed.");
    }
  }
  return 0;
}

// The hash of the CRL's signature algorithm and the signature over the
// TBSCertList under the issuer's key.
int PCertListProcess::verifyCrlSignature(RTBSCertificate& itbs) {
  const char* method = "parseCertList";
  RCertificateList& certList = *m_pCertList;
  RTBSCertList& tbs = *m_pTBSCertList;
PAlgorithmUtil algUtil;
int hashAlg = 0;
// The digest comes from the TBSCertList's signature algorithm, which parseCertList has already
// matched with the outer one.
if (algUtil.getHashAlgFromSignAlg(tbs.getSignature(), &hashAlg) != 0) {
  return SET_ERROR(kClass, method, "algUtil", 19, algUtil.getErrorMessage().getString());
}
const ByteString keyInfo = itbs.getSubjectPublicKeyInfo().toASN1Object();
if (itbs.getSubjectPublicKeyInfo().getError() != 0) {
  return SET_ERROR(kClass, method, "pPubKeyInfo", 20, itbs.getSubjectPublicKeyInfo().getErrorMessage().getString());
}
// The body exactly as signed: a BER CRL verifies only over its own bytes.
const ByteString tbsDer = certList.getEncodedTBSCertList();
PPublicKey publicKey;
// Classify sorts any nonzero result. Only kBadSignature gives code 21; the other two cases give
// POBJECT_SIGNATURE_NOT_SUPPORTED with the detail text, a comma and the verifier's message.
if (const int failed = publicKey.verifySignature(keyInfo, tbsDer, m_bsSignature, hashAlg, 0)) {
  // An issuer key or digest with no verifier here leaves the signature
  // unchecked: that is no verdict that the CRL is forged.
  ByteString detail;
  switch (signer_signature::Classify(keyInfo, failed)) {
    case signer_signature::Failure::kBadSignature:
      return SET_ERROR(kClass, method, "publicKey", 21, publicKey.getErrorMessage().getString());
    case signer_signature::Failure::kKeyNotSupported:
      detail = "Can't verify the CRL signature. The issuer's key is not supported.";
      break;
    case signer_signature::Failure::kDigestNotSupported:
      detail.format("Can't verify the CRL signature. The signature algorithm(%s) is not supported with the "
                    "issuer's key.",
                    m_bsSignatureAlg.getString());
      break;
  }
  detail += ',';
  detail += publicKey.getErrorMessage();
  return SET_ERROR(kClass, method, "publicKey", POBJECT_SIGNATURE_NOT_SUPPORTED, detail.getString());
}
  return 0;
}

int PCertListProcess::indexExtensions(bool hasVersion, const CrlContext& context) {
  const char* method = "parseCertList";
  RTBSCertList& tbs = *m_pTBSCertList;
  // Extensions need version 2. decodeCertList already refused any other stated version, so this
  // catches a body that has no version field.
  if (!hasVersion) {
    return SET_ERROR(kClass, method, "pCRLExtensions", 29,
                     "This CRL can't have Extension(s) because version is not 2(1)");
  }
  RExtensions& exts = tbs.getCrlExtensions();
  for (int i = 0; i < exts.getCount(); ++i) {
    const ByteString encoded = exts.get(i);
    if (exts.getError() != 0) return SET_ERROR(kClass, method, "pExts", 32, exts.getErrorMessage().getString());
    RExtension ext;
    if (ext.fromASN1Object(encoded) != 0) {
      return SET_ERROR(kClass, method, "extension", 33, ext.getErrorMessage().getString());
    }
    const ByteString oid = ext.getExtensionID();
    if (ext.getError() != 0) return SET_ERROR(kClass, method, "extension", 34, ext.getErrorMessage().getString());
    const ByteString value = ext.getExtnValue();
    int position = -1;
    // Authority key identifier: checkAuthorityKeyIdentifier stores up to three parts itself at
    // positions 0 to 2, so the common setExtension call below is skipped.
    if (oid == "2 5 29 35") {
      if (checkAuthorityKeyIdentifier(value, context.issuerKeyId,
                                      context.issuerGiven ? &context.issuersIssuer : nullptr,
                                      context.issuerGiven ? &context.issuerSerial : nullptr) != 0) {
        return SET_ERROR(kClass, method, "this", 35, m_bsErrorMsg.getString());
      }
      continue;
    }
    if (oid == "2 5 29 18") {
      // A differing value is refused only when the extension is critical; a non-critical one is
      // stored whatever it holds.
      if (value != context.issuerAltName && ext.getCritical()) {
        return SET_ERROR(kClass, method, "m_bsIssuerAltName", 36,
                         "CRL Issuer Alt Name is different from IssuerCert SubjectAltName.");
      }
      position = kIssuerAltName;
    } else if (oid == "2 5 29 28") {
      // Its checks must pass before the raw value is stored at kIssuingDP.
      const int code = checkIssuingDistributionPoint(value, context.indirect, context.subjectGiven,
                                                     context.subjectIsCA, context.subjectDPs);
      if (code != 0) return code;
      position = kIssuingDP;
    } else {
      // Linear scan of the nine kinds in kStored; their OIDs are distinct, so at most one entry
      // sets the position.
      for (const Stored& s : kStored) {
        if (oid == s.oid) position = s.position;
      }
    }
    // Unknown extensions: a critical one is refused with 47, and a non-critical one is ignored.
    if (position < 0) {
      if (ext.getCritical()) {
        ByteString message;
        message.format("CRL Extension(%s, critical) is UNKNOWN", oid.getString());
        return SET_ERROR(kClass, method, "extension", 47, message.getString());
      }
      continue;
    }
    // A sixteenth stored value, counting the AKI parts and any repeated extension, fails here with
    // 48.
    if (setExtension(position, value) != 0) return SET_ERROR(kClass, method, "this", 48, m_bsErrorMsg.getString());
  }
  return 0;
}

int PCertListProcess::readRevokedSerials() {
  const char* method = "parseCertList";
  RTBSCertList& tbs = *m_pTBSCertList;
  const int count = tbs.getRevokedCertificateCount();
  // Sized by the entry count, so the loop below never reallocates.
  m_serialNums.reserve(static_cast<size_t>(count));
  RRevokedCertificate entry;  // one record for every entry: only its serial is read here
  for (int i = 0; i < count; ++i) {
    if (entry.fromASN1Object(tbs.getRevokedCertificate(i)) != 0) {
      return SET_ERROR(kClass, method, "revokedCert", 52, entry.getErrorMessage().getString());
    }
    const ByteString& serial = entry.getUserCertificateByteString();
    if (entry.getError() != 0) return SET_ERROR(kClass, method, "revokedCert", 53, entry.getErrorMessage().getString());
    // Copied as raw bytes into std::string, whose byte order the sort and search in isRevoked rely
    // on.
    m_serialNums.emplace_back(reinterpret_cast<const char*>(serial.getBytes()),
                              static_cast<size_t>(serial.getLength()));
  }
  // Set only after every entry has been read.
  m_nRevokedCnt = count;
  return 0;
}

int PCertListProcess::checkIssuingDistributionPoint(const ByteString& value, bool indirect,
                                                    bool subjectGiven, bool subjectIsCA,
                                                    const ByteString& subjectDPs) {
  const char* method = "parseCertList";
  RIssuingDistributionPoint idp;
  if (idp.fromASN1Object(value) != 0) return SET_ERROR(kClass, method, "idp", 37, idp.getErrorMessage().getString());
  const unsigned char mask = idp.getBitMask();
  // A CRL found indirect through the subject's cRLIssuer must assert indirectCRL in its IDP.
  if (indirect && !(mask & RIssuingDistributionPoint::kIndirectCRL)) {
    return SET_ERROR(kClass, method, "issuingDistributionPoint", 38,
                     "The CRL does not contain an IDP with the indirectCRL boolean asserted.");
  }
  // Only with a subject: one full name of the IDP must match a full name of one of the subject's
  // distribution points. For a point that has only a cRLIssuer, it must match one of that point's
  // issuer names instead.
  if ((mask & RIssuingDistributionPoint::kDistributionPoint) && subjectGiven) {
    bool found = false;
    RDistributionPointName& idpName = idp.getDistributionPoint();
    RCRLDistPointsSyntax dps;
    // An empty subjectDPs, left when the subject has no distribution points extension, is not
    // decoded.
    if (subjectDPs.getLength() > 0 && dps.fromASN1Object(subjectDPs) != 0) {
      return SET_ERROR(kClass, method, "dp", 40, dps.getErrorMessage().getString());
    }
    for (int d = 0; !found && d < dps.getCount(); ++d) {
      RDistributionPoint dp;
      if (dp.fromASN1Object(dps.get(d)) != 0) {
        return SET_ERROR(kClass, method, "dp", 40, dp.getErrorMessage().getString());
      }
      // An IDP name given relative to the issuer is never compared, so with a subject such an IDP
      // ends in 43.
      if (idpName.getBitMask() != RDistributionPointName::kFullName) continue;
      if (dp.getBitMask() & RDistributionPoint::kDistributionPoint) {
        if (dp.getDistributionPoint().getBitMask() != RDistributionPointName::kFullName) continue;
        if (existMatchName(idpName.getFullName(), dp.getDistributionPoint().getFullName(), found) !=
            0) {
          return SET_ERROR(kClass, method, "this", 41, m_bsErrorMsg.getString());
        }
      } else if (dp.getBitMask() & RDistributionPoint::kCRLIssuer) {
        if (existMatchName(idpName.getFullName(), dp.getCRLIssuer(), found) != 0) {
          return SET_ERROR(kClass, method, "this", 42, m_bsErrorMsg.getString());
        }
      }
    }
    if (!found) {
      return SET_ERROR(kClass, method, "dpName", 43,
                       "One of the names in the IDP does not match one of the names in the DP and the "
                       "names in the IDP does not mathe one of the name in the cRLIssuer in the DP.");
    }
  }
  // The scope checks need a subject to judge.
  if (subjectGiven && (mask & RIssuingDistributionPoint::kOnlyContainsUserCerts) &&
      idp.getOnlyContainsUserCerts() && subjectIsCA) {
    return SET_ERROR(kClass, method, "issuingDistributionPoint", 44,
                     "The onlyContainsUserCerts is true but, the subject Certificate is CA Certificate.");
  }
  if (subjectGiven && (mask & RIssuingDistributionPoint::kOnlyContainsCACerts) &&
      idp.getOnlyContainsCACerts() && !subjectIsCA) {
    return SET_ERROR(kClass, method, "issuingDistributionPoint", 45,
                     "The onlyContainsCACerts is true but, the subject Certificate is User Certificate.");
  }
  // Attribute-certificate CRLs are refused whether or not a subject was given.
  if ((mask & RIssuingDistributionPoint::kOnlyContainsAttributeCerts) &&
      idp.getOnlyContainsAttributeCerts()) {
    return SET_ERROR(kClass, method, "issuingDistributionPoint", 46, "The onlyContainsAttributeCerts is asserted.");
  }
  return 0;
}

int PCertListProcess::checkAuthorityKeyIdentifier(const ByteString& value,
                                                  const ByteString& issuerKeyId,
                                                  const ByteString* issuersIssuer,
                                                  const ByteString* issuerSerial) {
  const char* method = "checkAuthorityKeyIdentifier";
  RAuthorityKeyIdentifier aki;
  if (aki.fromASN1Object(value) != 0) {
    return SET_ERROR(kClass, method, "authorityKeyId", 1, aki.getErrorMessage().getString());
  }
  if (aki.getBitMask() & RAuthorityKeyIdentifier::kKeyIdentifier) {
    const ByteString keyId = aki.getKeyIdentifier();
    if (aki.getError() != 0) return SET_ERROR(kClass, method, "authorityKeyId", 2, aki.getErrorMessage().getString());
    // Compared only when the issuer's key id is known; otherwise the CRL's key id is stored
    // unchecked.
    if (issuerKeyId.getLength() > 0 && keyId != issuerKeyId) {
      return SET_ERROR(kClass, method, "authorityKeyId", 3,
                       "CRL AuthorityKeyIdentifier is different from Issuer SubjectKeyIdentifier.");
    }
    if (setExtension(kAuthKeyId, keyId) != 0) return SET_ERROR(kClass, method, "this", 4, m_bsErrorMsg.getString());
  }
  if (aki.getBitMask() & RAuthorityKeyIdentifier::kAuthorityCertIssuer) {
    RGeneralNames& names = aki.getAuthorityCertIssuer();
    RGeneralName name;
    // Only the first name is taken, and it must be a directory name; with first = 5 its failures
    // give codes 5, 6 and 7.
    const int code = firstDirectoryName(method, "pGeneralNames", 5, names,
                                        "AuthorityCertIssuer is not DNSName.", name);
    if (code != 0) return code;
    // Compared with the issuer certificate's own issuer only when an issuer certificate was given.
    if (issuersIssuer != nullptr) {
      RRDNSequence dn, expected;
      if (dn.fromASN1Object(name.getDirectoryName()) != 0 ||
          expected.fromASN1Object(*issuersIssuer) != 0) {
        return SET_ERROR(kClass, method, "authCertIssuer", 8, dn.getErrorMessage().getString());
      }
      if (UDNSettings::CompareRDN(dn, expected) != 0) {
        return SET_ERROR(kClass, method, "generalName", 9,
                         "The issuer of the crl issuer cert is different from the authCertIssuer of the AKI.");
      }
    }
    // The name is stored in text form at kAuthCertIssuer, not as its encoding.
    const ByteString text = name.getDNformDirectoryName();
    if (name.getError() != 0) return SET_ERROR(kClass, method, "generalName", 10, name.getErrorMessage().getString());
    if (setExtension(kAuthCertIssuer, text) != 0) {
      return SET_ERROR(kClass, method, "this", 11, m_bsErrorMsg.getString());
    }
  }
  if (aki.getBitMask() & RAuthorityKeyIdentifier::kAuthorityCertSerialNumber) {
    const ByteString serial = aki.getAuthorityCertSerialNumberByteString();
    if (aki.getError() != 0) return SET_ERROR(kClass, method, "authorityKeyId", 12, aki.getErrorMessage().getString());
    // Compared byte for byte with the issuer certificate's serial, as taken by checkIssuer.
    if (issuerSerial != nullptr && serial != *issuerSerial) {
      return SET_ERROR(kClass, method, "generalName", 13,
                       "The serialNumber of the crl issuer is different from the authCertSerialNumber of the AKI.");
    }
    if (setExtension(kAuthCertSerial, serial) != 0) {
      return SET_ERROR(kClass, method, "this", 14, m_bsErrorMsg.getString());
    }
  }
  return 0;
}

int PCertListProcess::firstDirectoryName(const char* method, const char* listLabel, int first,
                                         RGeneralNames& names, const char* notDirectory,
                                         RGeneralName& name) {
  // Names after the first are never looked at.
  const ByteString encoded = names.get(0);
  if (names.getError() != 0) return SET_ERROR(kClass, method, listLabel, first, names.getErrorMessage().getString());
  if (name.fromASN1Object(encoded) != 0) {
    return SET_ERROR(kClass, method, "generalName", first + 1, name.getErrorMessage().getString());
  }
  if (name.getBitMask() != RGeneralName::kDirectoryName) {
    return SET_ERROR(kClass, method, "generalName", first + 2, notDirectory);
  }
  return 0;
}

int PCertListProcess::existMatchName(RGeneralNames& first, RGeneralNames& second, bool& found) {
  const char* method = "existMatchName";
  // found is cleared on entry, so a caller calling this repeatedly sees only the latest call's
  // result.
  found = false;
  for (int i = 0; i < first.getCount(); ++i) {
    RGeneralName a;
    if (a.fromASN1Object(first.get(i)) != 0) {
      return SET_ERROR(kClass, method, "genName1", 1, a.getErrorMessage().getString());
    }
    for (int j = 0; j < second.getCount(); ++j) {
      RGeneralName b;
      if (b.fromASN1Object(second.get(j)) != 0) {
        return SET_ERROR(kClass, method, "genName2", 2, b.getErrorMessage().getString());
      }
      // Names of different kinds never match.
      if (a.getBitMask() != b.getBitMask()) continue;
      bool same = false;
      switch (a.getBitMask()) {
        case RGeneralName::kRFC822Name:
        case RGeneralName::kDNSName:
        case RGeneralName::kUniformResourceIdentifier:
        case RGeneralName::kIPAddress:
          same = a.getDirectoryName() == b.getDirectoryName();  // the held encodings
          break;
        case RGeneralName::kDirectoryName: {
          RRDNSequence dn1, dn2;
          if (dn1.fromASN1Object(a.getDirectoryName()) != 0) {
            return SET_ERROR(kClass, method, "dn1", 3, dn1.getErrorMessage().getString());
          }
          if (dn2.fromASN1Object(b.getDirectoryName()) != 0) {
            return SET_ERROR(kClass, method, "dn2", 4, dn2.getErrorMessage().getString());
          }
          // Directory names are decoded and compared as names rather than as bytes.
          same = UDNSettings::CompareRDN(dn1, dn2) == 0;
          break;
        }
        // Any other kind never counts as a match.
        default:
          break;
      }
      if (same) {
        found = true;
        // Stops at the first matching pair; in the worst case every name of one list is decoded
        // and compared against every name of the other.
        return 0;
      }
    }
  }
  return 0;
}

int PCertListProcess::setExtension(int position, const ByteString& value) {
  // The limit counts stored values, not positions, so storing the same position twice uses two of
  // the 15.
  if (m_nIndex >= CRL_EXTENSION_MAX_CNT) {
    ByteString message;
    message.format("The m_nIndex(%d) is more or equal than CRL_EXTENSION_MAX_CNT(%d)", m_nIndex,
                   CRL_EXTENSION_MAX_CNT);
    return SET_ERROR(kClass, "setExtension", "m_nIndex", 1, message.getString());
  }
  // A repeated position is pointed at the newer value, and the older one stays in m_crlExtensions
  // but can no longer be reached. For example, after the three AKI parts take slots 0 to 2, a CRL
  // number stored next gets slot 3.
  m_pCrlExtIndex[position] = m_nIndex++;
  m_crlExtensions.push_back(value);
  return 0;
}

int PCertListProcess::getExtension(int position, ByteString& value) {
  // Accepts positions 0 to 13, which covers every Position, and refuses an absent one with code 1;
  // the stored value is copied into value.
  if (position < 0 || position >= CRL_EXTENSION_MAX_CNT - 1 || m_pCrlExtIndex[position] < 0) {
    ByteString message;
    message.format("The Index(%d) is more or equal than CRL_EXTENSION_MAX_CNT(%d)", position,
                   CRL_EXTENSION_MAX_CNT);
    return SET_ERROR(kClass, "getExtension", "nIndex", 1, message.getString());
  }
  value = m_crlExtensions[static_cast<size_t>(m_pCrlExtIndex[position])];
  return 0;
}

int PCertListProcess::isRevoked(const ByteString& serial, bool& revoked, int* index) {
  // The entries' positions sorted by serial, made at the first question; the
  // sort is stable, so the first of equal serials comes first.
  if (m_serialOrder.size() != m_serialNums.size()) {
    // The index is rebuilt whenever its size differs from the serial list; resetCertList empties
    // it, so each new CRL gets its own.
    m_serialOrder.resize(m_serialNums.size());
    for (size_t i = 0; i < m_serialOrder.size(); ++i) m_serialOrder[i] = static_cast<int>(i);
    // std::string compares bytes as unsigned values, so the order is bytewise and lexicographic,
    // not numeric; only equality decides the answer.
    std::stable_sort(m_serialOrder.begin(), m_serialOrder.end(),
                     [this](int a, int b) { return m_serialNums[a] < m_serialNums[b]; });
  }
  const std::string wanted(reinterpret_cast<const char*>(serial.getBytes()),
                           static_cast<size_t>(serial.getLength()));
  // Finds the first sorted position whose serial is not less than the wanted one. For example,
  // serials 05, 03 and 05 sort to positions 1, 0 and 2, so asking for 05 lands on position 0,
  // giving revoked true and index 0.
  const auto it = std::lower_bound(m_serialOrder.begin(), m_serialOrder.end(), wanted,
                                   [this](int a, const std::string& w) { return m_serialNums[a] < w; });
  revoked = it != m_serialOrder.end() && m_serialNums[static_cast<size_t>(*it)] == wanted;
  // index is left untouched when the serial is not found.
  if (revoked && index != nullptr) *index = *it;
  return 0;
}

int PCertListProcess::getSignature(ByteString& oid, ByteString* value) const {
  // The algorithm OID from the TBSCertList and the signature bit string, both set by
  // parseCertList; value may be null.
  oid = m_bsSignatureAlg;
  if (value != nullptr) *value = m_bsSignature;
  return 0;
}

int PCertListProcess::getThisUpdate(int64_t& time) const {
  time = m_nThisUpdate;
  return 0;
}

int PCertListProcess::getNextUpdate(int64_t& time) const {
  time = m_nNextUpdate;
  return 0;
}

ByteString& PCertListProcess::getIssuerDN(ByteString& out) const {
  // The text made by RDN2Str in decodeCertList; out is returned so the call can be used in an
  // expression.
  out = m_bsIssuerDN;
  return out;
}
