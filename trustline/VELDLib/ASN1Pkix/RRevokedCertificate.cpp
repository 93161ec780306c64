/*
 * Encodes and decodes one revoked-certificate entry of a CRL: the serial number as an INTEGER, the
 * revocation time, and optional entry extensions. A decode needs at least the first two
 * components. m_ucBitMask records whether the extensions are present (kCrlEntryExtensions).
 */
#include "RRevokedCertificate.h"

#include "internal/RecordLayout.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

namespace {
constexpr const char kClass[] = "RRevokedCertificate";
}  // namespace

const Layout& RRevokedCertificate::layout() {
  static constexpr Field kFields[] = {
      R_FIELD(RRevokedCertificate, m_userCertificate, "userCertificate", Universal(ASN1_TAG_INTEGER),
              Presence::kRequired),
      R_FIELD(RRevokedCertificate, m_revocationDate, "revocationDate", kNoTypeTest,
              Presence::kRequired),
      R_FIELD(RRevokedCertificate, m_crlEntryExtensions, "crlEntryExtensions",
              Universal(ASN1_TAG_SEQUENCE), Presence::kOptional),
  };
  static const Layout kLayout =
      R_LAYOUT(RRevokedCertificate, AtLeast(2, "nCount", veld::rtext::kAtLeast2), kFields);
  return kLayout;
}

RRevokedCertificate::RRevokedCertificate() : m_ucBitMask(0) {}

R_SEQUENCE_RECORD_WITH_BITS(RRevokedCertificate);

int RRevokedCertificate::setUserCertificate(int serial) {
  return setPrimitive(*this, layout(), R_SITE, m_userCertificate, m_userCertificate.setInteger(serial));
}

// Takes the serial as octets, for serial numbers too long for the int overload.
int RRevokedCertificate::setUserCertificate(const ByteString& unsignedOctets) {
  return setPrimitive(*this, layout(), R_SITE, m_userCertificate,
                      m_userCertificate.setBigInteger(unsignedOctets, 0));
}

int RRevokedCertificate::setRevocationDate(RTime& date) {
  return setMember(*this, layout(), R_SITE, m_revocationDate, date, &m_ucBitMask);
}

int RRevokedCertificate::setCrlEntryExtensions(RExtensions& extensions) {
  return setMember(*this, layout(), R_SITE, m_crlEntryExtensions, extensions, &m_ucBitMask);
}

int RRevokedCertificate::getUserCertificate() {
  // getInt reports a serial that does not fit under "m_userCertificate". Long serials must be read
  // with getUserCertificateByteString instead.
  return getInt(*this, kClass, R_SITE, "m_userCertificate", m_userCertificate);
}

ByteString& RRevokedCertificate::getUserCertificateByteString() {
  return getIntOctets(*this, m_userCertificate, false);
}
