/*
 * Describes TBSCertificate to the record runner through a ten-field table, with a presence mask
 * set by the setters. From construction the version is held as 0 under [0] EXPLICIT, and the
 * table's absent-value hook restores that when no version comes, so a certificate without one
 * reads version 0. Most setters copy members through DER. The version and serial-number setters
 * work on the integers directly, and setBitMask lets a caller mark parts present by hand.
 */
#include "RTBSCertificate.h"

#include "internal/RecordLayout.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

namespace {
constexpr const char kClass[] = "RTBSCertificate";
}  // namespace

const Layout& RTBSCertificate::layout() {
  using R = RTBSCertificate;
  static constexpr Field kFields[] = {
      R_FIELD(R, m_version, "version", Explicit(0), Presence::kOptional)
          .defaultWhenAbsent([](RObject& r) { static_cast<R&>(r).defaultVersion(); }),
      R_FIELD(R, m_serialNumber, "serialNumber", Universal(ASN1_TAG_INTEGER), Presence::kRequired),
      R_FIELD(R, m_signature, "signature", Universal(ASN1_TAG_SEQUENCE), Presence::kRequired),
      R_FIELD(R, m_issuer, "issuer", Universal(ASN1_TAG_SEQUENCE), Presence::kRequired),
      R_FIELD(R, m_validity, "validity", Universal(ASN1_TAG_SEQUENCE), Presence::kRequired),
      R_FIELD(R, m_subject, "subject", Universal(ASN1_TAG_SEQUENCE), Presence::kRequired),
      R_FIELD(R, m_subjectPublicKeyInfo, "subjectPublicKeyInfo", Universal(ASN1_TAG_SEQUENCE),
              Presence::kRequired),
      R_FIELD(R, m_issuerUniqueID, "issuerUniqueID", Implicit(1), Presence::kOptional),
      R_FIELD(R, m_subjectUniqueID, "subjectUniqueID", Implicit(2), Presence::kOptional),
      R_FIELD(R, m_extensions, "extensions", Explicit(3), Presence::kOptional),
  };
  // At least six components, serialNumber through subjectPublicKeyInfo, since the leading version
  // is optional.
  static const Layout kLayout =
      R_LAYOUT(RTBSCertificate, AtLeast(6, "nCount", veld::rtext::kAtLeast6), kFields);
  return kLayout;
}

// Gives a fresh record the same version state as a decoded one without [0]. The version bit stays
// clear, so the version is not marked present.
RTBSCertificate::RTBSCertificate() : m_ucBitMask(0) { defaultVersion(); }

R_SEQUENCE_RECORD_WITH_BITS(RTBSCertificate);

void RTBSCertificate::defaultVersion() {
  m_version.setInteger(0);
  // 0x80 is the context-specific class, so the integer is wrapped as [0].
  m_version.setExplicit(0, 0x80);
}

int RTBSCertificate::setVersion(int version) {
  // Any int is passed on with no range test. The integer's result is not looked at, and the method
  // always returns 0.
  m_version.setInteger(version);
  m_version.setExplicit(0, 0x80);
  m_ucBitMask |= kVersion;
  return 0;
}

// Returns the integer's own code; no record error is set and no bit is touched, since the serial
// number is required.
int RTBSCertificate::setSerialNumber(int serial) { return m_serialNumber.setInteger(serial); }

int RTBSCertificate::setSerialNumber(const ByteString& unsignedOctets) {
  return m_serialNumber.setBigInteger(unsignedOctets, 0);
}

int RTBSCertificate::setSignature(RAlgorithmIdentifier& signature) {
  return setMember(*this, layout(), R_SITE, m_signature, signature, &m_ucBitMask);
}

int RTBSCertificate::setIssuer(RRDNSequence& issuer) {
  return setMember(*this, layout(), R_SITE, m_issuer, issuer, &m_ucBitMask);
}

int RTBSCertificate::setValidity(RValidity& validity) {
  return setMember(*this, layout(), R_SITE, m_validity, validity, &m_ucBitMask);
}

int RTBSCertificate::setSubject(RRDNSequence& subject) {
  return setMember(*this, layout(), R_SITE, m_subject, subject, &m_ucBitMask);
}

int RTBSCertificate::setSubjectPublicKeyInfo(RSubjectPublicKeyInfo& info) {
  return setMember(*this, layout(), R_SITE, m_subjectPublicKeyInfo, info, &m_ucBitMask);
}

int RTBSCertificate::setExtensions(RExtensions& extensions) {
  return setMember(*this, layout(), R_SITE, m_extensions, extensions, &m_ucBitMask);
}

int RTBSCertificate::setIssuerUniqueID(const ByteString& id) {
  // setBitString runs first as an argument with no unused bits; the helper then judges its code
  // and is given the mask.
  return setPrimitive(*this, layout(), R_SITE, m_issuerUniqueID, m_issuerUniqueID.setBitString(id, 0),
                      &m_ucBitMask);
}

int RTBSCertificate::setSubjectUniqueID(const ByteString& id) {
  return setPrimitive(*this, layout(), R_SITE, m_subjectUniqueID,
                      m_subjectUniqueID.setBitString(id, 0), &m_ucBitMask);
}

int RTBSCertificate::setBitMask(unsigned char bits) {
  // Bits are ORed in and never cleared, so a part once marked stays marked; any value returns 0.
  m_ucBitMask |= bits;
  return 0;
}

int RTBSCertificate::getVersion() { return getInt(*this, kClass, R_SITE, "m_version", m_version); }

int RTBSCertificate::getSerialNumber() {
  return getInt(*this, kClass, R_SITE, "m_serialNumber", m_serialNumber);
}

ByteString& RTBSCertificate::getSerialNumberByteString(bool keepSignOctet) {
  return getIntOctets(*this, m_serialNumber, keepSignOctet);
}

// Each unique-ID getter reads through getBits under its own label, so a failure is reported under
// that member's name.
ByteString& RTBSCertificate::getIssuerUniqueID() {
  return getBits(*this, kClass, R_SITE, "m_issuerUniqueID", m_issuerUniqueID);
}

ByteString& RTBSCertificate::getSubjectUniqueID() {
  return getBits(*this, kClass, R_SITE, "m_subjectUniqueID", m_subjectUniqueID);
}
