// The readers of a parsed CRL: one per stored extension kind, and the
// revoked entries with their entry extensions, decoded on demand.
#include "ASN1Enumerated.h"
#include "ASN1GeneralizedTime.h"
#include "ASN1Integer.h"
#include "ASN1ObjectIdentifier.h"
#include "PCertListProcess.h"
#include "RDeltaInformation.h"
#include "RExtension.h"
#include "RGeneralNames.h"
#include "RIssuingDistributionPoint.h"
#include "RRevokedCertificate.h"
#include "RTBSCertList.h"
#include "RTime.h"

namespace {
// Class name that every error trace raised in this file carries.
constexpr const char kClass[] = "PCertListProcess";
}  // namespace

// Shared fetch for the single-value extension readers. A negative m_pCrlExtIndex entry at position
// means the CRL lacks that extension and yields POBJECT_ABSENT with absentText. Otherwise
// getExtension fills value, and its failure comes back as code 1 with the trace it left in
// m_bsErrorMsg. On success value holds the stored bytes undecoded, and each caller then decodes
// them as its own type.
int PCertListProcess::lookUp(const char* method, int position, const char* absentText,
                             ByteString& value) {
  if (m_pCrlExtIndex[position] < 0) return SET_ERROR(kClass, method, "m_pCrlExtIndex", POBJECT_ABSENT, absentText);
  if (getExtension(position, value) != 0) return SET_ERROR(kClass, method, "this", 1, m_bsErrorMsg.getString());
  return 0;
}

// Fetches through lookUp, then decodes the bytes as an INTEGER into out. Absence or a fetch
// failure returns lookUp's code unchanged. A decode failure is code 2, and a value whose
// getBigInteger result is below zero is code 3 with negativeText. It serves the CRL number, the
// delta indicator's base number and the stream identifier.
int PCertListProcess::readInteger(const char* method, int position, const char* absentText,
                                  const char* negativeText, ByteString& out) {
  ByteString value;
  const int code = lookUp(method, position, absentText, value);
  if (code != 0) return code;
  ASN1Integer number;
  if (number.fromASN1Object(value) != 0) {
    return SET_ERROR(kClass, method, "asnInt", 2, number.getErrorMessage().getString());
  }
  // A negative value is still written out.
  const bool negative = number.getBigInteger(out, false) < 0;
  if (negative) return SET_ERROR(kClass, method, "asnInt", 3, negativeText);
  return 0;
}

// Positions 0, 1 and 2 of m_pCrlExtIndex hold the key identifier, issuer name and serial parts,
// matched to outputs in that order. The call fails as absent only when all three are missing; a
// missing part is skipped and its output is left as the caller passed it. A fetch failure reports
// its position plus one, so a failing serial part gives code 3.
int PCertListProcess::getAuthorityKeyIdentifier(ByteString& keyId, ByteString& issuerDN,
                                                ByteString& serial) {
  const char* method = "getAuthorityKeyIdentifier";
  if (m_pCrlExtIndex[0] < 0 && m_pCrlExtIndex[1] < 0 && m_pCrlExtIndex[2] < 0) {
    return SET_ERROR(kClass, method, "m_pCrlExtIndex", POBJECT_ABSENT, "AuthorityKeyIentifier dose not exist.");
  }
  ByteString* outputs[3] = {&keyId, &issuerDN, &serial};
  for (int i = 0; i < 3; ++i) {
    if (m_pCrlExtIndex[i] < 0) continue;
    if (getExtension(i, *outputs[i]) != 0) return SET_ERROR(kClass, method, "this", i + 1, m_bsErrorMsg.getString());
  }
  return 0;
}

// Position 3, returned undecoded.
int PCertListProcess::getIssuerAltName(ByteString& value) {
  return lookUp("getIssuerAltName", 3, "IssuerAltName dose not exist.", value);
}

// Position 4, decoded by readInteger, so a negative number is refused with code 3.
int PCertListProcess::getCRLNumber(ByteString& number) {
  return readInteger("getCRLNumber", 4, "CrlNumber dose not exist.", "CRLNumber value is negative.",
                     number);
}

// Position 5 holds the base CRL number that a delta CRL builds on; it follows the same INTEGER
// rules as getCRLNumber.
int PCertListProcess::getDeltaCRLIndicator(ByteString& baseNumber) {
  return readInteger("getDeltaCRLIndicator", 5, "DeltaCRLIndicator dose not exist.",
                     "BaseCRLNumber value is negative.", baseNumber);
}

// Position 6, undecoded; the overload below decodes the same bytes into fields.
int PCertListProcess::getIssuingDistributionPoint(ByteString& value) {
  return lookUp("getIssuingDistributionPoint", 6, "IssuingDistributionPoint dose not exist.", value);
}

// Splits the issuing distribution point into its fields. A failure of the undecoded fetch passes
// its own code through, so an absent extension still reports POBJECT_ABSENT. Both ByteString
// outputs are cleared before their fields are tested, so a field missing from the bit mask comes
// back empty. Each boolean is true only when its mask bit is set and the decoded value is true.
int PCertListProcess::getIssuingDistributionPoint(ByteString& distributionPoint,
                                                  bool& onlyUserCerts, bool& onlyCACerts,
                                                  ByteString& onlySomeReasons, bool& indirectCRL,
                                                  bool& onlyAttributeCerts) {
  const char* method = "getIssuingDistributionPoint";
  ByteString value;
  const int code = getIssuingDistributionPoint(value);
  if (code != 0) return SET_ERROR(kClass, method, "this", code, m_bsErrorMsg.getString());
  RIssuingDistributionPoint idp;
  if (idp.fromASN1Object(value) != 0) return SET_ERROR(kClass, method, "issDP", 2, idp.getErrorMessage().getString());
  const unsigned char mask = idp.getBitMask();
  distributionPoint.clear();
  if (mask & RIssuingDistributionPoint::kDistributionPoint) {
    RDistributionPointName& name = idp.getDistributionPoint();
    // The name goes back out as DER; failure is read from its error flag afterwards, giving code
    // 3.
    distributionPoint = name.toASN1Object();
    if (name.getError() != 0) return SET_ERROR(kClass, method, "pDPName", 3, name.getErrorMessage().getString());
  }
  onlySomeReasons.clear();
  if (mask & RIssuingDistributionPoint::kReasons) {
    // The unused-bit count that getReasons reports is not passed on.
    int unused = 0;
    if (idp.getReasons(onlySomeReasons, &unused) != 0) {
      return SET_ERROR(kClass, method, "issDP", 4, idp.getErrorMessage().getString());
    }
  }
  onlyUserCerts = (mask & RIssuingDistributionPoint::kOnlyContainsUserCerts) &&
                  idp.getOnlyContainsUserCerts();
  onlyCACerts =
      (mask & RIssuingDistributionPoint::kOnlyContainsCACerts) && idp.getOnlyContainsCACerts();
  indirectCRL = (mask & RIssuingDistributionPoint::kIndirectCRL) && idp.getIndirectCRL();
  onlyAttributeCerts = (mask & RIssuingDistributionPoint::kOnlyContainsAttributeCerts) &&
                       idp.getOnlyContainsAttributeCerts();
  return 0;
}

// Positions 7, 8 and 9 are returned undecoded through lookUp, with the same absence and failure
// codes.
int PCertListProcess::getFreshestCRL(ByteString& value) {
  return lookUp("getFreshestCRL", 7, "FreshestCRL dose not exist.", value);
}

int PCertListProcess::getCRLScope(ByteString& value) {
  return lookUp("getCRLScope", 8, "CRLScope dose not exist.", value);
}

int PCertListProcess::getStatusReferral(ByteString& value) {
  return lookUp("getStatusReferral", 9, "StatusReferral dose not exist.", value);
}

// Position 10, under readInteger's rules.
int PCertListProcess::getCRLStreamIdentifier(ByteString& identifier) {
  return readInteger("getCRLStreamIdentifier", 10, "CrlStreamIdentifier dose not exist.",
                     "The CrlStreamIdentifier value is negative.", identifier);
}

// Position 11 is decoded as an ENUMERATED, and its integer is handed back as decoded; a decode
// failure is code 2.
int PCertListProcess::getOrderedList(int& ordered) {
  const char* method = "getOrderedList";
  ByteString value;
  const int code = lookUp(method, 11, "OrderedList dose not exist.", value);
  if (code != 0) return code;
  ASN1Enumerated number;
  if (number.fromASN1Object(value) != 0) {
    return SET_ERROR(kClass, method, "asnEnum", 2, number.getErrorMessage().getString());
  }
  ordered = number.getInteger();
  return 0;
}

// Position 12. The location is re-encoded into a local first, so deltaLocation is written only
// when both the decode and the re-encode succeed; nextDelta is taken from the decoded record as a
// 64-bit value.
int PCertListProcess::getDeltaInformation(ByteString& deltaLocation, int64_t& nextDelta) {
  const char* method = "getDeltaInformation";
  ByteString value;
  const int code = lookUp(method, 12, "DeltaInfo dose not exist.", value);
  if (code != 0) return code;
  RDeltaInformation info;
  if (info.fromASN1Object(value) != 0) {
    return SET_ERROR(kClass, method, "deltaInformation", 2, info.getErrorMessage().getString());
  }
  RGeneralName& location = info.getDeltaLocation();
  const ByteString der = location.toASN1Object();
  if (location.getError() != 0) return SET_ERROR(kClass, method, "pGenName", 3, location.getErrorMessage().getString());
  deltaLocation = der;
  nextDelta = info.getNextDelta();
  return 0;
}

// Position 13 is decoded as a GeneralizedTime and returned through getGMTTime; a decode failure is
// code 2 and leaves time untouched.
int PCertListProcess::getBaseUpdate(int64_t& time) {
  const char* method = "getBaseUpdate";
  ByteString value;
  const int code = lookUp(method, 13, "BaseUpdate dose not exist.", value);
  if (code != 0) return code;
  ASN1GeneralizedTime when;
  if (when.fromASN1Object(value, 1) != 0) {
    return SET_ERROR(kClass, method, "genTime", 2, when.getErrorMessage().getString());
  }
  time = when.getGMTTime();
  return 0;
}

// Decodes revoked entry index together with its entry extensions. Every output is reset first, so
// an early failure hands back empty strings and zeros. index must lie in 0 to m_nRevokedCnt - 1
// and m_pTBSCertList must be set; with three entries, an index of 3 or -1 fails with code 1.
int PCertListProcess::getRevokedCertificate(int index, ByteString& serial, int64_t& revocationDate,
                                            int& reasonCode, ByteString& holdInstruction,
                                            int64_t& invalidityDate, ByteString& certificateIssuer) {
  const char* method = "getRevokedCertificate";
  serial.clear();
  holdInstruction.clear();
  certificateIssuer.clear();
  revocationDate = invalidityDate = 0;
  reasonCode = 0;
  if (index < 0 || index >= m_nRevokedCnt || !m_pTBSCertList) {
    ByteString message;
    message.format("index(%d) is exceed the number of RevokedCertificates.", index);
    return SET_ERROR(kClass, method, "m_pTBSCertList", 1, message.getString());
  }
  const ByteString encoded = m_pTBSCertList->getRevokedCertificate(index);
  if (m_pTBSCertList->getError() != 0) {
    return SET_ERROR(kClass, method, "m_pTBSCertList", 2, m_pTBSCertList->getErrorMessage().getString());
  }
  RRevokedCertificate entry;
  if (entry.fromASN1Object(encoded) != 0) {
    return SET_ERROR(kClass, method, "revokedCert", 3, entry.getErrorMessage().getString());
  }
  // From here on, a failure leaves the fields already written, such as serial, in place.
  serial = entry.getUserCertificateByteString();
  if (entry.getError() != 0) return SET_ERROR(kClass, method, "revokedCert", 4, entry.getErrorMessage().getString());
  revocationDate = entry.getRevocationDate().getTime();
  // An entry revoked after the list's m_nThisUpdate time is refused with code 5.
  if (m_nThisUpdate < revocationDate) {
    return SET_ERROR(kClass, method, "revokedCert", 5, "The ThisUpdate is earlier than revocationDate.");
  }
  bool reasonSeen = false;
  RExtensions& exts = entry.getCrlEntryExtensions();
  // Entry extensions are read in order. An identifier outside the four handled below is skipped,
  // and a repeated one overwrites the earlier result.
  for (int i = 0; i < exts.getCount(); ++i) {
    const ByteString extDer = exts.get(i);
    if (exts.getError() != 0) return SET_ERROR(kClass, method, "pExtensions", 6, exts.getErrorMessage().getString());
    RExtension ext;
    if (ext.fromASN1Object(extDer) != 0) {
      return SET_ERROR(kClass, method, "extension", 7, ext.getErrorMessage().getString());
    }
    const ByteString oid = ext.getExtensionID();
    const ByteString value = ext.getExtnValue();
    if (oid == "2 5 29 21") {
      ASN1Enumerated reason;
      if (reason.fromASN1Object(value) != 0) {
        return SET_ERROR(kClass, method, "asnEnum", 8, reason.getErrorMessage().getString());
      }
      reasonCode = reason.getInteger();
      // reasonCode keeps the decoded number even when it is refused: anything outside 0 to 10, or
      // an error raised by getInteger, gives code 9.
      if (reason.getError() != 0 || reasonCode < 0 || reasonCode > 10) {
        return SET_ERROR(kClass, method, "nReasonCode", 9, "Unknown Reason Code.");
      }
      reasonSeen = true;
    } else if (oid == "2 5 29 23") {
      ASN1ObjectIdentifier hold;
      if (hold.fromASN1Object(value) != 0) {
        return SET_ERROR(kClass, method, "asnOid", 10, hold.getErrorMessage().getString());
      }
      holdInstruction = hold.getOID();
      if (hold.getError() != 0) return SET_ERROR(kClass, method, "asnOid", 11, hold.getErrorMessage().getString());
    } else if (oid == "2 5 29 24") {
      RTime when;
      if (when.fromASN1Object(value) != 0) {
        return SET_ERROR(kClass, method, "time", 12, when.getErrorMessage().getString());
      }
      invalidityDate = when.getTime();
    } else if (oid == "2 5 29 29") {
      RGeneralNames names;
      if (names.fromASN1Object(value) != 0) {
        return SET_ERROR(kClass, method, "generalNames", 13, names.getErrorMessage().getString());
      }
      RGeneralName name;
      // A nonzero result from firstDirectoryName is returned unchanged.
      const int nameCode = firstDirectoryName(method, "generalNames", 14, names,
                                              "certificateIssuer is not DNSName.", name);
      if (nameCode != 0) return nameCode;
      certificateIssuer = name.getDNformDirectoryName();
      if (name.getError() != 0) return SET_ERROR(kClass, method, "generalName", 17, name.getErrorMessage().getString());
    }
  }
  // When m_bMandatory is set, each entry must carry the reason-code extension; reasonSeen becomes
  // true only after a reason passes the range check.
  if (m_bMandatory && !reasonSeen) {
    return SET_ERROR(kClass, method, "m_bMandatory", 18, "CRL EntryExtension ReasonCode does not exist.");
  }
  return 0;
}
