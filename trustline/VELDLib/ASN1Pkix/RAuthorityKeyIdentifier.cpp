/*
 * Encodes and decodes an AuthorityKeyIdentifier through the shared layout and adds one rule across
 * members: the issuer and serial-number bits must both be set or both be clear. toASN1Object steps
 * the encoder member by member, so the rule can be tested between the key identifier and the
 * issuer. readFresh tests the rule once the generic decoder has filled the bits.
 */
#include "RAuthorityKeyIdentifier.h"

#include "internal/RecordLayout.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

namespace {

constexpr const char kClass[] = "RAuthorityKeyIdentifier";
constexpr const char kPairLabel[] = "authorityCertIssuer and authorityCertSerialNumber";
constexpr const char kPairText[] =
    "authorityCertIssuer and authorityCertSerialNumber shall both be present or both be absent";
constexpr int kPairSite = 4;

}  // namespace

const Layout& RAuthorityKeyIdentifier::layout() {
  using R = RAuthorityKeyIdentifier;
  static constexpr Field kFields[] = {
      R_FIELD(R, m_keyIdentifier, "keyIdentifier", Implicit(0), Presence::kOptional),
      R_FIELD(R, m_authorityCertIssuer, "authorityCertIssuer", ImplicitSequence(1), Presence::kOptional),
      R_FIELD(R, m_authorityCertSerialNumber, "authorityCertSerialNumber", Implicit(2), Presence::kOptional),
  };
  static const Layout kLayout = R_LAYOUT(RAuthorityKeyIdentifier, NoCountTest(), kFields);
  return kLayout;
}

RAuthorityKeyIdentifier::RAuthorityKeyIdentifier() : m_ucBitMask(0) {}

R_RECORD_BASICS(RAuthorityKeyIdentifier);

// True when exactly one member of the pair is present. A mask of 0x02 or 0x05 gives true; a mask
// of 0x06 or 0x01 gives false.
bool RAuthorityKeyIdentifier::onlyOneOfThePair() const {
  return ((m_ucBitMask & kAuthorityCertIssuer) != 0) != ((m_ucBitMask & kAuthorityCertSerialNumber) != 0);
}

ByteString& RAuthorityKeyIdentifier::toASN1Object() {
  // Sites: 1 the key identifier, 2 the issuer, 3 the serial number, 4 only
  // one of the pair, 5 the SEQUENCE.
  const Layout& l = layout();
  Encoder e(*this, l);
  e.step(l.first[0], m_ucBitMask);
  // The rule is tested only when the key identifier encoded. On a breach the result is cleared, so
  // the caller gets empty octets with code 4.
  if (!e.failed() && onlyOneOfThePair()) {
    m_nErrorCode = kPairSite;
    SET_ERROR(kClass, "toASN1Object", kPairLabel, kPairSite, kPairText);
    m_bsResult.clear();
    return m_bsResult;
  }
  e.step(l.first[1], m_ucBitMask);
  e.step(l.first[2], m_ucBitMask);
  // Site 4 belongs to the pair rule, so it is skipped here; a failure of the SEQUENCE itself then
  // reports 5.
  e.skipSites(1);
  return e.finish();
}

int RAuthorityKeyIdentifier::readFresh(const ByteString& der) {
  uint32_t bits = 0;
  Decoder d(*this, layout(), &bits);
  if (int code = d.run(der)) return code;
  // The bits are taken from the decoder only after its run succeeded, and the pair rule is judged
  // on those bits.
  m_ucBitMask = static_cast<unsigned char>(bits);
  // The failure is reported at the layout's own line under the pair label, with code 4.
  if (onlyOneOfThePair()) return d.fail(kPairSite, layout().line, kPairLabel, kPairText);
  return 0;
}

int RAuthorityKeyIdentifier::setKeyIdentifier(const ByteString& octets) {
  return setPrimitive(*this, layout(), R_SITE, m_keyIdentifier, m_keyIdentifier.setValue(octets), &m_ucBitMask);
}

int RAuthorityKeyIdentifier::setAuthorityCertIssuer(RGeneralNames& issuer) {
  return setMember(*this, layout(), R_SITE, m_authorityCertIssuer, issuer, &m_ucBitMask);
}

int RAuthorityKeyIdentifier::setAuthorityCertSerialNumber(int serial) {
  return setPrimitive(*this, layout(), R_SITE, m_authorityCertSerialNumber,
                      m_authorityCertSerialNumber.setInteger(serial), &m_ucBitMask);
}

int RAuthorityKeyIdentifier::setAuthorityCertSerialNumber(const ByteString& octets) {
  ASN1Integer value;
  // The octets are parsed into a scratch integer first, so a refusal returns 1 and leaves the
  // member untouched.
  if (value.setBigInteger(octets, 0) != 0) {
    return SET_ERROR(kClass, "setAuthorityCertSerialNumber", "m_authorityCertSerialNumber", 1,
                     value.getErrorMessage().getString());
  }
  m_authorityCertSerialNumber.setValue(value.getValue());
  // The value is already in place, so a result of 0 is passed and setPrimitive marks presence in
  // the bit mask.
  return setPrimitive(*this, layout(), R_SITE, m_authorityCertSerialNumber, 0, &m_ucBitMask);
}

ByteString& RAuthorityKeyIdentifier::getKeyIdentifier() {
  m_nErrorCode = 0;
  m_bsResult = m_keyIdentifier.getValue();
  return m_bsResult;
}

int RAuthorityKeyIdentifier::getAuthorityCertSerialNumber() {
  return getInt(*this, kClass, R_SITE, "m_authorityCertSerialNumber", m_authorityCertSerialNumber);
}

ByteString& RAuthorityKeyIdentifier::getAuthorityCertSerialNumberByteString() {
  m_nErrorCode = 0;
  m_bsResult.clear();
  ByteString octets;
  // A negative result from getBigInteger yields code 1 and an empty result.
  if (m_authorityCertSerialNumber.getBigInteger(octets, false) < 0) {
    m_nErrorCode = 1;
    SET_ERROR(kClass, "getAuthorityCertSerialNumberByteString", "m_authorityCertSerialNumber", 1,
              veld::rtext::kNegativeSerial);
    return m_bsResult;
  }
  m_bsResult = octets;
  return m_bsResult;
}
