/*
 * Maps RSAPrivateKey onto the table-driven record code: nine required INTEGERs in wire order and
 * an optional otherPrimeInfos SEQUENCE, whose presence alone is m_ucBitMask. The integer setters
 * go straight to the ASN1Integer members and never touch the mask. Octet getters hand out each
 * magnitude through getUnsignedOctets with a per-member negative text; the Int getters read the
 * same members through intValue. The destructor wipes the nine integers.
 */
#include "RRSAPrivateKey.h"

#include "internal/KeyMaterial.h"
#include "internal/RecordLayout.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

namespace {
constexpr const char kClass[] = "RRSAPrivateKey";
// The count of required INTEGERs and the least a decode accepts: a key of nine components has no
// other primes, one of ten has them.
constexpr int kIntegers = 9;
}  // namespace

const Layout& RRSAPrivateKey::layout() {
  using R = RRSAPrivateKey;
  // Order is the wire order, version first; decode and encode both walk it, and only the last
  // member has a presence bit.
  static constexpr Field kFields[] = {
      R_FIELD(R, m_version, "version", Universal(ASN1_TAG_INTEGER), Presence::kRequired),
      R_FIELD(R, m_modulus, "modulus", Universal(ASN1_TAG_INTEGER), Presence::kRequired),
      R_FIELD(R, m_publicExponent, "publicExponent", Universal(ASN1_TAG_INTEGER), Presence::kRequired),
      R_FIELD(R, m_privateExponent, "privateExponent", Universal(ASN1_TAG_INTEGER), Presence::kRequired),
      R_FIELD(R, m_prime1, "prime1", Universal(ASN1_TAG_INTEGER), Presence::kRequired),
      R_FIELD(R, m_prime2, "prime2", Universal(ASN1_TAG_INTEGER), Presence::kRequired),
      R_FIELD(R, m_exponent1, "exponent1", Universal(ASN1_TAG_INTEGER), Presence::kRequired),
      R_FIELD(R, m_exponent2, "exponent2", Universal(ASN1_TAG_INTEGER), Presence::kRequired),
      R_FIELD(R, m_coefficient, "coefficient", Universal(ASN1_TAG_INTEGER), Presence::kRequired),
      R_FIELD(R, m_otherPrimeInfos, "otherPrimeInfos", Universal(ASN1_TAG_SEQUENCE), Presence::kOptional),
  };
  // Fewer than nine components fails under "nCount"; there is no upper count, so extra components
  // past the tenth are passed over.
  static const Layout kLayout =
      R_LAYOUT(RRSAPrivateKey, AtLeast(kIntegers, "nCount", veld::rtext::kAtLeast9), kFields);
  return kLayout;
}

// The version starts at 0, so a key filled by setters without setVersion encodes version 0.
RRSAPrivateKey::RRSAPrivateKey() : m_ucBitMask(0) { m_version.setInteger(0); }

R_RECORD_BASICS(RRSAPrivateKey);

RRSAPrivateKey::~RRSAPrivateKey() {
  // The nine integers, in table order, are handed to wipeKeyMaterial when the record goes.
  wipeKeyMaterial(*this, {&m_version, &m_modulus, &m_publicExponent, &m_privateExponent, &m_prime1,
                          &m_prime2, &m_exponent1, &m_exponent2, &m_coefficient});
}

// The mask goes to encode with the table, so the other primes are tied to kOtherPrimeInfos.
ByteString& RRSAPrivateKey::toASN1Object() { return encode(*this, m_ucBitMask, layout()); }

// A tenth component that is not the other primes' SEQUENCE is refused by the
// runner at the site that member's type test would have.
int RRSAPrivateKey::readFresh(const ByteString& der) { return decode(*this, &m_ucBitMask, layout(), der); }

// Setters: the old values are wiped by their buffers as they are replaced.
int RRSAPrivateKey::setVersion(const ByteString& octets) { return m_version.setBigInteger(octets, 0); }
// Each member has an octet and an int overload: setBigInteger takes the octets, setInteger the
// int, and the integer's own result is returned; the record's error state is not set here.
int RRSAPrivateKey::setVersion(int value) { return m_version.setInteger(value); }
// The second argument to setBigInteger is 0 for every member of this record and of the public key.
int RRSAPrivateKey::setModulus(const ByteString& octets) { return m_modulus.setBigInteger(octets, 0); }
int RRSAPrivateKey::setModulus(int value) { return m_modulus.setInteger(value); }
int RRSAPrivateKey::setPublicExponent(const ByteString& octets) {
  return m_publicExponent.setBigInteger(octets, 0);
}
int RRSAPrivateKey::setPublicExponent(int value) { return m_publicExponent.setInteger(value); }
int RRSAPrivateKey::setPrivateExponent(const ByteString& octets) {
  return m_privateExponent.setBigInteger(octets, 0);
}
int RRSAPrivateKey::setPrivateExponent(int value) { return m_privateExponent.setInteger(value); }
int RRSAPrivateKey::setPrime1(const ByteString& octets) { return m_prime1.setBigInteger(octets, 0); }
int RRSAPrivateKey::setPrime1(int value) { return m_prime1.setInteger(value); }
int RRSAPrivateKey::setPrime2(const ByteString& octets) { return m_prime2.setBigInteger(octets, 0); }
int RRSAPrivateKey::setPrime2(int value) { return m_prime2.setInteger(value); }
int RRSAPrivateKey::setExponent1(const ByteString& octets) { return m_exponent1.setBigInteger(octets, 0); }
int RRSAPrivateKey::setExponent1(int value) { return m_exponent1.setInteger(value); }
int RRSAPrivateKey::setExponent2(const ByteString& octets) { return m_exponent2.setBigInteger(octets, 0); }
int RRSAPrivateKey::setExponent2(int value) { return m_exponent2.setInteger(value); }
int RRSAPrivateKey::setCoefficient(const ByteString& octets) {
  return m_coefficient.setBigInteger(octets, 0);
}
int RRSAPrivateKey::setCoefficient(int value) { return m_coefficient.setInteger(value); }

int RRSAPrivateKey::setOtherPrimeInfos(ROtherPrimeInfos& infos) {
  // The only setter given the mask: setMember copies the list through DER and marks
  // kOtherPrimeInfos.
  return setMember(*this, layout(), R_SITE, m_otherPrimeInfos, infos, &m_ucBitMask);
}

// Octet getters, with the texts callers know (the exponent2 typo included).
ByteString& RRSAPrivateKey::getVersion() {
  // getUnsignedOctets drops the sign octet, so a modulus held as 00 C3 ... is handed out as C3
  // ...; a negative value still comes back, with error 1 and the text passed here.
  return getUnsignedOctets(*this, kClass, R_SITE, "m_version", m_version, "Version is negative.");
}
ByteString& RRSAPrivateKey::getModulus() {
  // Same path for every member; only the label and the negative text change.
  return getUnsignedOctets(*this, kClass, R_SITE, "m_modulus", m_modulus, "Modulus is negative.");
}
ByteString& RRSAPrivateKey::getPublicExponent() {
  return getUnsignedOctets(*this, kClass, R_SITE, "m_publicExponent", m_publicExponent,
                           "PublicExponent is negative.");
}
ByteString& RRSAPrivateKey::getPrivateExponent() {
  return getUnsignedOctets(*this, kClass, R_SITE, "m_privateExponent", m_privateExponent,
                           "PrivateExponent is negative.");
}
ByteString& RRSAPrivateKey::getPrime1() {
  return getUnsignedOctets(*this, kClass, R_SITE, "m_prime1", m_prime1, "Prime1 is negative.");
}
ByteString& RRSAPrivateKey::getPrime2() {
  return getUnsignedOctets(*this, kClass, R_SITE, "m_prime2", m_prime2, "Prime2 is negative.");
}
ByteString& RRSAPrivateKey::getExponent1() {
  return getUnsignedOctets(*this, kClass, R_SITE, "m_exponent1", m_exponent1, "Exponent1 is negative.");
}
ByteString& RRSAPrivateKey::getExponent2() {
  return getUnsignedOctets(*this, kClass, R_SITE, "m_exponent2", m_exponent2, "Exponene2 is negative.");
}
ByteString& RRSAPrivateKey::getCoefficient() {
  return getUnsignedOctets(*this, kClass, R_SITE, "m_coefficient", m_coefficient, "Coefficient is negative.");
}

// intValue gives 0 for a value longer than four octets, so getModulusInt is 0 for any modulus of
// more than 32 bits; these suit the version and small exponents such as 65537, held as 01 00 01.
int RRSAPrivateKey::getVersionInt() { return intValue(*this, m_version); }
int RRSAPrivateKey::getModulusInt() { return intValue(*this, m_modulus); }
int RRSAPrivateKey::getPublicExponentInt() { return intValue(*this, m_publicExponent); }
int RRSAPrivateKey::getPrivateExponentInt() { return intValue(*this, m_privateExponent); }
int RRSAPrivateKey::getPrime1Int() { return intValue(*this, m_prime1); }
int RRSAPrivateKey::getPrime2Int() { return intValue(*this, m_prime2); }
int RRSAPrivateKey::getExponent1Int() { return intValue(*this, m_exponent1); }
int RRSAPrivateKey::getExponent2Int() { return intValue(*this, m_exponent2); }
// Like the others, it does not report an error for a value too long to fit.
int RRSAPrivateKey::getCoefficientInt() { return intValue(*this, m_coefficient); }
