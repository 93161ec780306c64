/*
 * Describes TBSCertList to the record runner through a seven-field table and keeps four presence
 * bits for the optional parts. Member setters copy through DER and pass the mask to the helper.
 * The version setter and the octet entry adder set their own bits once the value is taken. Revoked
 * entries are appended to an ASN1Sequence as encodings, either encoded here from a record or taken
 * as given, and are read back one at a time into m_bsResult.
 */
#include "RTBSCertList.h"

#include "internal/RecordLayout.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

namespace {
constexpr const char kClass[] = "RTBSCertList";
// Time is a CHOICE, so thisUpdate and nextUpdate each accept either time tag.
constexpr Expect kTime = Universal(ASN1_TAG_UTCTIME, ASN1_TAG_GENERALIZEDTIME);
}  // namespace

const Layout& RTBSCertList::layout() {
  using R = RTBSCertList;
  // The version is optional and untagged, so only a leading INTEGER is taken for it. nextUpdate is
  // told from revokedCertificates by its time tag.
  static constexpr Field kFields[] = {
      R_FIELD(R, m_version, "version", Universal(ASN1_TAG_INTEGER), Presence::kOptional),
      R_FIELD(R, m_signature, "signature", Universal(ASN1_TAG_SEQUENCE), Presence::kRequired),
      R_FIELD(R, m_issuer, "issuer", Universal(ASN1_TAG_SEQUENCE), Presence::kRequired),
      R_FIELD(R, m_thisUpdate, "thisUpdate", kTime, Presence::kRequired),
      R_FIELD(R, m_nextUpdate, "nextUpdate", kTime, Presence::kOptional),
      R_FIELD(R, m_revokedCertificates, "revokedCertificates", Universal(ASN1_TAG_SEQUENCE),
              Presence::kOptional),
      R_FIELD(R, m_crlExtensions, "crlExtensions", Explicit(0), Presence::kOptional),
  };
  // At least signature, issuer and thisUpdate. This table labels the count failure "nCount", not
  // "asnSeq".
  static const Layout kLayout =
      R_LAYOUT(RTBSCertList, AtLeast(3, "nCount", veld::rtext::kAtLeast3), kFields);
  return kLayout;
}

RTBSCertList::RTBSCertList() : m_ucBitMask(0) {}

R_SEQUENCE_RECORD_WITH_BITS(RTBSCertList);

int RTBSCertList::setVersion(int version) {
  if (version < 0 || version > 2) {
    return SET_ERROR(kClass, "setVersion", "data", 1, veld::rtext::kWrongVersion);
  }
  if (m_version.setInteger(version) != 0) {
    return SET_ERROR(kClass, "setVersion", "m_version", 2, m_version.getErrorMessage().getString());
  }
  // The bit is set only after the integer accepts the value, so a refused value leaves the version
  // absent.
  m_ucBitMask |= kVersion;
  return 0;
}

int RTBSCertList::setSignature(RAlgorithmIdentifier& signature) {
  return setMember(*this, layout(), R_SITE, m_signature, signature, &m_ucBitMask);
}

int RTBSCertList::setIssuer(RRDNSequence& issuer) {
  return setMember(*this, layout(), R_SITE, m_issuer, issuer, &m_ucBitMask);
}

int RTBSCertList::setThisUpdate(RTime& time) {
  return setMember(*this, layout(), R_SITE, m_thisUpdate, time, &m_ucBitMask);
}

int RTBSCertList::setNextUpdate(RTime& time) {
  return setMember(*this, layout(), R_SITE, m_nextUpdate, time, &m_ucBitMask);
}

int RTBSCertList::setCrlExtensions(RExtensions& extensions) {
  return setMember(*this, layout(), R_SITE, m_crlExtensions, extensions, &m_ucBitMask);
}

int RTBSCertList::addRevokedCertificate(RRevokedCertificate& entry) {
  const ByteString& der = entry.toASN1Object();
  if (entry.getError() != 0) {
    // Reported under the next-update setter's name, as callers' logs have
    // always shown it.
    return SET_ERROR(kClass, "setNextUpdate", "data", 1, entry.getErrorMessage().getString());
  }
  // Both overloads end in the same append, so an entry built here and one given as octets are
  // stored alike.
  return addRevokedCertificate(der);
}

int RTBSCertList::addRevokedCertificate(const ByteString& entryDer) {
  if (m_revokedCertificates.addComponent(entryDer, -1) != 0) {
    return SET_ERROR(kClass, "addRevokedCertificate", "data", 1,
                     m_revokedCertificates.getErrorMessage().getString());
  }
  // A failed append leaves the bit unchanged, so this path never marks the list present without an
  // entry in it.
  m_ucBitMask |= kRevokedCertificates;
  return 0;
}

int RTBSCertList::getVersion() { return getInt(*this, kClass, R_SITE, "m_version", m_version); }

ByteString& RTBSCertList::getRevokedCertificate(int index) {
  // Each read starts from error 0 and reports only its own outcome. On failure the buffer is
  // emptied rather than left holding an earlier entry.
  m_nErrorCode = 0;
  m_bsResult = m_revokedCertificates.getComponent(index);
  if (m_revokedCertificates.getError() != 0) {
    m_nErrorCode = 1;
    m_bsResult.clear();
    SET_ERROR(kClass, "getRevokedCertificate", "m_revokedCertificates", 1,
              m_revokedCertificates.getErrorMessage().getString());
  }
  return m_bsResult;
}
