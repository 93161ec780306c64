/*
 * Holds three private-key integers and encodes and decodes them through a field table of exactly
 * three required INTEGERs. Its codec functions are written out rather than generated by
 * R_SEQUENCE_RECORD, next to a destructor that wipes the integers when the record goes.
 */
#include "ROtherPrimeInfo.h"

#include "internal/KeyMaterial.h"
#include "internal/RecordLayout.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

namespace {
constexpr const char kClass[] = "ROtherPrimeInfo";
}  // namespace

const Layout& ROtherPrimeInfo::layout() {
  using R = ROtherPrimeInfo;
  static constexpr Field kFields[] = {
      R_FIELD(R, m_prime, "prime", Universal(ASN1_TAG_INTEGER), Presence::kRequired),
      R_FIELD(R, m_exponent, "exponent", Universal(ASN1_TAG_INTEGER), Presence::kRequired),
      R_FIELD(R, m_coefficient, "coefficient", Universal(ASN1_TAG_INTEGER), Presence::kRequired),
  };
  static const Layout kLayout = R_LAYOUT(ROtherPrimeInfo, Exactly(3, "nCount", veld::rtext::kNot3), kFields);
  return kLayout;
}

ROtherPrimeInfo::ROtherPrimeInfo() = default;

R_RECORD_BASICS(ROtherPrimeInfo);

// Every integer member is named in this list, so a new key field must be added here too or it will
// not be wiped.
ROtherPrimeInfo::~ROtherPrimeInfo() { wipeKeyMaterial(*this, {&m_prime, &m_exponent, &m_coefficient}); }

ByteString& ROtherPrimeInfo::toASN1Object() { return encode(*this, 0, layout()); }

// Reads into a record as the constructor left it; fromASN1Object discards a failed read.
int ROtherPrimeInfo::readFresh(const ByteString& der) { return decode(*this, layout(), der); }

// The old values are wiped by their buffers as they are replaced.
int ROtherPrimeInfo::setPrime(const ByteString& octets) { return m_prime.setBigInteger(octets, 0); }
// For example, the octets 0x80 0x01 have their top bit set, so they are stored as 0x00 0x80 0x01
// and the INTEGER stays positive.
int ROtherPrimeInfo::setExponent(const ByteString& octets) { return m_exponent.setBigInteger(octets, 0); }
int ROtherPrimeInfo::setCoefficient(const ByteString& octets) {
  return m_coefficient.setBigInteger(octets, 0);
}

ByteString& ROtherPrimeInfo::getPrime() {
  // getUnsignedOctets drops a leading 0x00 sign octet, so 0x00 0x80 0x01 comes back as 0x80 0x01.
  // A negative value still comes back, with code 1 and this text.
  return getUnsignedOctets(*this, kClass, R_SITE, "m_prime", m_prime, "Prime is negative.");
}

ByteString& ROtherPrimeInfo::getExponent() {
  return getUnsignedOctets(*this, kClass, R_SITE, "m_exponent", m_exponent, "Exponent is negative.");
}

ByteString& ROtherPrimeInfo::getCoefficient() {
  return getUnsignedOctets(*this, kClass, R_SITE, "m_coefficient", m_coefficient, "Coefficient is negative.");
}
