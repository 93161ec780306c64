/*
 * Maps the KEK identifier record onto a field table that the shared sequence helpers use to encode
 * and decode it: a required key identifier octet string, then an optional generalized time and an
 * optional other-attribute sequence. The date and other setters pass m_ucBitMask to their helper,
 * which marks that optional member present, while the key identifier is set on its octet string
 * directly.
 */
#include "RKEKIdentifier.h"

#include "internal/KeyMaterial.h"
#include "internal/RecordLayout.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

namespace {
constexpr const char kClass[] = "RKEKIdentifier";
}  // namespace

const Layout& RKEKIdentifier::layout() {
  using R = RKEKIdentifier;
  static constexpr Field kFields[] = {
      R_FIELD(R, m_keyIdentifier, "keyIdentifier", Universal(ASN1_TAG_OCTETSTRING), Presence::kRequired),
      R_FIELD(R, m_date, "date", Universal(ASN1_TAG_GENERALIZEDTIME), Presence::kOptional),
      R_FIELD(R, m_other, "other", Universal(ASN1_TAG_SEQUENCE), Presence::kOptional),
  };
  // Decoding needs at least one component, the key identifier; fewer is reported under "nCount".
  static const Layout kLayout = R_LAYOUT(RKEKIdentifier, AtLeast(1, "nCount", veld::rtext::kAtLeast1), kFields);
  return kLayout;
}

RKEKIdentifier::RKEKIdentifier() : m_ucBitMask(0) {}

R_SEQUENCE_RECORD_WITH_BITS(RKEKIdentifier);

// The member is required, so no bit is set, and a refusal comes back only as the octet string's
// result, leaving no error on this record.
int RKEKIdentifier::setKeyIdentifier(const ByteString& keyId) { return m_keyIdentifier.setValue(keyId); }

int RKEKIdentifier::setDate(time_t when) {
  // The setter runs first and setPrimitive receives its result together with the bit mask, so the
  // date is marked present only through that helper.
  return setPrimitive(*this, layout(), R_SITE, m_date, m_date.setGMTTime(static_cast<int64_t>(when), 0),
                      &m_ucBitMask);
}

int RKEKIdentifier::setOther(ROtherKeyAttribute& other) {
  return setMember(*this, layout(), R_SITE, m_other, other, &m_ucBitMask);
}

ByteString& RKEKIdentifier::getKeyIdentifier() { return getOctets(*this, kClass, R_SITE, "m_keyIdentifier", m_keyIdentifier); }
