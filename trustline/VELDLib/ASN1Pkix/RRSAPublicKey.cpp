/*
 * Maps RSAPublicKey onto the table-driven record code: exactly two INTEGERs, modulus then public
 * exponent. A successful decode also records the modulus's bit length in m_nKeyLength; the setters
 * write the integers directly and leave m_nKeyLength as it was. Getters hand out the unsigned
 * magnitude or an int.
 */
#include "RRSAPublicKey.h"

#include "internal/KeyMaterial.h"
#include "internal/RecordLayout.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

namespace {
constexpr const char kClass[] = "RRSAPublicKey";

// The number of bits from the highest set bit of the magnitude down.
int bitLength(ASN1Integer& value) {
  // Skips leading zero octets, then counts the top octet's bits. For 00 80 00 the skip leaves n =
  // 2, 0x80 gives top = 8, and the result is (2 - 1) * 8 + 8 = 16; an empty or all-zero value
  // gives 0.
  const ByteString& octets = value.getValue();
  const unsigned char* p = octets.getBytes();
  int n = octets.getLength();
  while (n > 0 && *p == 0) {
    ++p;
    --n;
  }
  if (n == 0) return 0;
  int top = 0;
  for (unsigned char b = *p; b != 0; b >>= 1) ++top;
  return (n - 1) * 8 + top;
}
}  // namespace

const Layout& RRSAPublicKey::layout() {
  static constexpr Field kFields[] = {
      R_FIELD(RRSAPublicKey, m_modulus, "modulus", Universal(ASN1_TAG_INTEGER), Presence::kRequired),
      R_FIELD(RRSAPublicKey, m_publicExponent, "publicExponent", Universal(ASN1_TAG_INTEGER),
              Presence::kRequired),
  };
  // Any count but two fails under "nCount".
  static const Layout kLayout = R_LAYOUT(RRSAPublicKey, Exactly(2, "nCount", veld::rtext::kNot2), kFields);
  return kLayout;
}

RRSAPublicKey::RRSAPublicKey() : m_nKeyLength(0) {}

R_RECORD_BASICS(RRSAPublicKey);

// No optional members, so the mask passed is 0.
ByteString& RRSAPublicKey::toASN1Object() { return encode(*this, 0, layout()); }

int RRSAPublicKey::readFresh(const ByteString& der) {
  const int code = decode(*this, layout(), der);
  // Only after success, so a failed decode leaves the old key length.
  if (code == 0) m_nKeyLength = bitLength(m_modulus);
  return code;
}

int RRSAPublicKey::setModulus(const ByteString& octets) { return m_modulus.setBigInteger(octets, 0); }
int RRSAPublicKey::setModulus(int value) { return m_modulus.setInteger(value); }
int RRSAPublicKey::setPublicExponent(const ByteString& octets) {
  return m_publicExponent.setBigInteger(octets, 0);
}
int RRSAPublicKey::setPublicExponent(int value) { return m_publicExponent.setInteger(value); }

ByteString& RRSAPublicKey::getModulus() {
  // Passes no negative text, where the private key's getters pass one.
  return getUnsignedOctets(*this, kClass, R_SITE, "m_modulus", m_modulus, nullptr);
}
ByteString& RRSAPublicKey::getPublicExponent() {
  return getUnsignedOctets(*this, kClass, R_SITE, "m_publicExponent", m_publicExponent, nullptr);
}
int RRSAPublicKey::getModulusInt() { return intValue(*this, m_modulus); }
int RRSAPublicKey::getPublicExponentInt() { return intValue(*this, m_publicExponent); }
