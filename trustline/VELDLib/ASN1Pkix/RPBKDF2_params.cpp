/*
 * Holds PBKDF2 parameters: a salt that is either octets or an algorithm identifier, an iteration
 * count, an optional key length and a prf with a default. readFresh and toASN1Object drive the
 * salt CHOICE by hand and leave the other entries to the shared layout's decoder and encoder.
 * m_ucBitMask records the chosen salt branch and the optional members present; the setters keep at
 * most one salt bit set, and encoding refuses a record with neither.
 */
#include "RPBKDF2_params.h"

#include "internal/KeyMaterial.h"
#include "internal/RecordLayout.h"
#include "internal/RecordTexts.h"

#include <cstdint>

using namespace veld::record;

namespace {
constexpr const char kClass[] = "RPBKDF2_params";
constexpr const char kHmacWithSHA1[] = "1 2 840 113549 2 7";
constexpr unsigned char kNull[] = {0x05, 0x00};
// Both salt bits together, for testing whether any salt was chosen.
constexpr uint32_t kSalt = RPBKDF2_params::kSpecified | RPBKDF2_params::kOtherSource;
}  // namespace

// The salt CHOICE takes the first two entries; the decoder and encoder drive
// them by hand (component 0 alone decides which, and no salt is a failure
// of its own), and the runner does the rest.
const Layout& RPBKDF2_params::layout() {
  using R = RPBKDF2_params;
  static constexpr Field kFields[] = {
      R_FIELD(R, m_specified, "specified", Universal(ASN1_TAG_OCTETSTRING), Presence::kOptional),
      R_FIELD(R, m_otherSource, "otherSource", Universal(ASN1_TAG_SEQUENCE), Presence::kOptional),
      R_FIELD(R, m_iterationCount, "iterationCount", Universal(ASN1_TAG_INTEGER), Presence::kRequired),
      R_FIELD(R, m_keyLength, "keyLength", Universal(ASN1_TAG_INTEGER), Presence::kOptional),
      R_FIELD(R, m_prf, "prf", Universal(ASN1_TAG_SEQUENCE), Presence::kOptional)
          .defaultWhenAbsent([](RObject& r) { static_cast<R&>(r).defaultPRF(); }),
  };
  static const Layout kLayout =
      R_LAYOUT(RPBKDF2_params, AtLeast(2, "nCount", veld::rtext::kAtLeast2), kFields);
  return kLayout;
}

RPBKDF2_params::RPBKDF2_params() : m_ucBitMask(0) {}

R_RECORD_BASICS(RPBKDF2_params);

// Builds the identifier in a local and assigns it whole; no prf bit is set here.
void RPBKDF2_params::defaultPRF() {
  RAlgorithmIdentifier prf;
  prf.setAlgorithm(kHmacWithSHA1, true);
  prf.setParameters(ByteString(kNull, sizeof kNull));
  m_prf = prf;
}

int RPBKDF2_params::readFresh(const ByteString& der) {
  const Layout& l = layout();
  const Field* f = l.first;
  uint32_t bits = 0;
  Decoder d(*this, l, &bits);
  int code = d.open(der);
  if (code == 0) code = d.checkCount();
  if (code == 0) code = d.step(f[0]);
  if (code == 0) {
    // A SEQUENCE is the salt only in first place.
    if ((bits & kSpecified) != 0) {
      // The octets won, so the otherSource entry's two sites are counted without being tried,
      // keeping later site numbers equal on both paths.
      d.skipSites(2);
    } else {
      code = d.step(f[1]);
    }
  }
  if (code == 0) {
    // This site is reserved for the no-salt failure and used up either way, so an iterationCount
    // error carries the same number whichever salt was read.
    const int site = d.site();
    d.skipSites(1);
    if ((bits & kSalt) == 0) code = d.fail(site, l.line, "asnSeq", veld::rtext::kSaltNotChosen);
  }
  for (int i = 2; code == 0 && f + i != l.last; ++i) code = d.step(f[i]);
  if (code == 0) code = d.finish();
  m_ucBitMask = static_cast<unsigned char>(bits);
  return code;
}

ByteString& RPBKDF2_params::toASN1Object() {
  if ((m_ucBitMask & kSalt) == 0) {
    m_nErrorCode = 3;
    m_bsResult.clear();
    setError(__FILE__, __LINE__, kClass, "toASN1Object", "m_ucBitMask", 3, veld::rtext::kDoesNotChosen);
    return m_bsResult;
  }
  const Layout& l = layout();
  const Field* f = l.first;
  uint32_t bits = m_ucBitMask;
  // Applies the one-salt rule to a copy: with both bits, as in 0x03, the octets win and 0x01 is
  // encoded.
  if ((bits & kSpecified) != 0) bits &= ~static_cast<uint32_t>(kOtherSource);
  Encoder e(*this, l);
  e.step(f[0], bits);
  e.step(f[1], bits);
  e.skipSites(1);  // no salt: failed above
  for (int i = 2; f + i != l.last; ++i) e.step(f[i], bits);
  return e.finish();
}

void RPBKDF2_params::setSpecified(const ByteString& salt) {
  m_specified.setValue(salt);
  // Sets kSpecified and clears kOtherSource: a mask of 0x06 becomes (0x06 | 0x01) & ~0x02 = 0x05.
  m_ucBitMask = static_cast<unsigned char>((m_ucBitMask | kSpecified) & ~kOtherSource);
}

int RPBKDF2_params::setOtherSource(RAlgorithmIdentifier& source) {
  const int code = setMember(*this, layout(), R_SITE, m_otherSource, source, &m_ucBitMask);
  // Only a successful copy drops kSpecified, so a refused identifier leaves the earlier salt
  // choice in place.
  if (code == 0) m_ucBitMask = static_cast<unsigned char>(m_ucBitMask & ~kSpecified);
  return code;
}

// The count is required, so it has no bit.
int RPBKDF2_params::setIterationCount(int count) { return m_iterationCount.setInteger(count); }

void RPBKDF2_params::setKeyLength(int length) {
  m_keyLength.setInteger(length);
  m_ucBitMask |= kKeyLength;
}

int RPBKDF2_params::setPRF(RAlgorithmIdentifier& prf) {
  return setMember(*this, layout(), R_SITE, m_prf, prf, &m_ucBitMask);
}

ByteString& RPBKDF2_params::getSpecified() {
  return getOctets(*this, kClass, R_SITE, "m_specified", m_specified);
}

int RPBKDF2_params::getIterationCount() { return intValue(*this, m_iterationCount); }

int RPBKDF2_params::getKeyLength() { return intValue(*this, m_keyLength); }
