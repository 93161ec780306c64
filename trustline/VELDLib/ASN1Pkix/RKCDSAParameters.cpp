/*
 * Encodes and decodes KCDSA domain parameters through one static layout that needs at least p, q
 * and g. The setters of the required INTEGERs return the INTEGER's code. The setters of j, seed
 * and count return nothing and set their presence bit only when the value is accepted. The octet
 * getters hand back unsigned magnitudes through getUnsignedOctets, and the int getters go through
 * getInt, both reporting under this class name.
 */
#include "RKCDSAParameters.h"

#include "internal/KeyIntegers.h"
#include "internal/RecordLayout.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

namespace {
constexpr const char kClass[] = "RKCDSAParameters";
}  // namespace

// Every octet getter reports under this one method name, as callers' logs know it.
#define R_ODD_PRIME_SITE (::veld::record::Site{__FILE__, __LINE__, "getOddPrime"})

const Layout& RKCDSAParameters::layout() {
  // The optional members are taken by a walk: each only when the component
  // at the running position has its type; one that fits none ends it.
  static constexpr Field kFields[] = {
      R_FIELD(RKCDSAParameters, m_p, "p", Universal(ASN1_TAG_INTEGER), Presence::kRequired),
      R_FIELD(RKCDSAParameters, m_q, "q", Universal(ASN1_TAG_INTEGER), Presence::kRequired),
      R_FIELD(RKCDSAParameters, m_g, "g", Universal(ASN1_TAG_INTEGER), Presence::kRequired),
      R_FIELD(RKCDSAParameters, m_j, "j", Universal(ASN1_TAG_INTEGER), Presence::kOptional),
      R_FIELD(RKCDSAParameters, m_seed, "seed", Universal(ASN1_TAG_OCTETSTRING), Presence::kOptional),
      R_FIELD(RKCDSAParameters, m_count, "count", Universal(ASN1_TAG_INTEGER), Presence::kOptional),
  };
  // Fewer than three components fail with the at-least-three text. Example of the walk: p, q, g,
  // OCTET STRING, INTEGER skips j, since the fourth component is not an INTEGER, takes seed, and
  // then takes count.
  static const Layout kLayout =
      R_LAYOUT(RKCDSAParameters, AtLeast(3, "nCount", veld::rtext::kAtLeast3), kFields);
  return kLayout;
}

RKCDSAParameters::RKCDSAParameters() : m_ucBitMask(0) {}

R_SEQUENCE_RECORD_WITH_BITS(RKCDSAParameters);

int RKCDSAParameters::setP(const ByteString& octets) { return m_p.setBigInteger(octets, 0); }
int RKCDSAParameters::setP(int value) { return m_p.setInteger(value); }
int RKCDSAParameters::setQ(const ByteString& octets) { return m_q.setBigInteger(octets, 0); }
int RKCDSAParameters::setQ(int value) { return m_q.setInteger(value); }
int RKCDSAParameters::setG(const ByteString& octets) { return m_g.setBigInteger(octets, 0); }
int RKCDSAParameters::setG(int value) { return m_g.setInteger(value); }

void RKCDSAParameters::setJ(const ByteString& octets) {
  // The bit is set only on a 0 result; a refused value leaves the bit unchanged.
  if (m_j.setBigInteger(octets, 0) == 0) m_ucBitMask |= kJ;
}
void RKCDSAParameters::setJ(int value) {
  if (m_j.setInteger(value) == 0) m_ucBitMask |= kJ;
}
void RKCDSAParameters::setSeed(const ByteString& seed) {
  if (m_seed.setValue(seed) == 0) m_ucBitMask |= kSeed;
}
void RKCDSAParameters::setCount(const ByteString& octets) {
  if (m_count.setBigInteger(octets, 0) == 0) m_ucBitMask |= kCount;
}
void RKCDSAParameters::setCount(int value) {
  if (m_count.setInteger(value) == 0) m_ucBitMask |= kCount;
}

ByteString& RKCDSAParameters::getOddPrime() {
  // The negative texts differ per member while the site stays getOddPrime; for example, a negative
  // q gives 1 under m_q with the Q text.
  return getUnsignedOctets(*this, kClass, R_ODD_PRIME_SITE, "m_p", m_p, "OddPrime(P) is negative.");
}
ByteString& RKCDSAParameters::getParam_q() {
  return getUnsignedOctets(*this, kClass, R_ODD_PRIME_SITE, "m_q", m_q, "OddPrime(Q) is negative.");
}
ByteString& RKCDSAParameters::getParam_g() {
  return getUnsignedOctets(*this, kClass, R_ODD_PRIME_SITE, "m_g", m_g, "Generator(G) is negative.");
}
ByteString& RKCDSAParameters::getParam_j() {
  return getUnsignedOctets(*this, kClass, R_ODD_PRIME_SITE, "m_j", m_j, "OddPrime(J) is negative.");
}
ByteString& RKCDSAParameters::getParam_count() {
  return getUnsignedOctets(*this, kClass, R_ODD_PRIME_SITE, "m_count", m_count, "Count is negative.");
}

// getInt is given the real method site, unlike the octet getters.
int RKCDSAParameters::getPInt() { return getInt(*this, kClass, R_SITE, "m_p", m_p); }
int RKCDSAParameters::getQInt() { return getInt(*this, kClass, R_SITE, "m_q", m_q); }
int RKCDSAParameters::getGInt() { return getInt(*this, kClass, R_SITE, "m_g", m_g); }
int RKCDSAParameters::getJInt() { return getInt(*this, kClass, R_SITE, "m_j", m_j); }
int RKCDSAParameters::getCountInt() { return getInt(*this, kClass, R_SITE, "m_count", m_count); }

ByteString& RKCDSAParameters::getSeed() {
  // The seed octets are copied as held, with no error, even when the seed's bit is clear.
  m_nErrorCode = 0;
  m_bsResult = m_seed.getValue();
  return m_bsResult;
}
