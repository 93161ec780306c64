/*
 * Encodes and decodes RecipientKeyIdentifier: a required key identifier, plus an optional date and
 * other-key attribute whose presence m_ucBitMask records. A decode needs at least one component.
 * The optional setters set their bit through setPrimitive or setMember, while
 * setSubjectKeyIdentifier writes the octet string directly.
 */
#include "RRecipientKeyIdentifier.h"

#include "internal/KeyMaterial.h"
#include "internal/RecordLayout.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

namespace {
constexpr const char kClass[] = "RRecipientKeyIdentifier";
}  // namespace

const Layout& RRecipientKeyIdentifier::layout() {
  using R = RRecipientKeyIdentifier;
  static constexpr Field kFields[] = {
      R_FIELD(R, m_subjectKeyIdentifier, "subjectKeyIdentifier", Universal(ASN1_TAG_OCTETSTRING), Presence::kRequired),
      R_FIELD(R, m_date, "date", Universal(ASN1_TAG_GENERALIZEDTIME), Presence::kOptional),
      R_FIELD(R, m_other, "other", Universal(ASN1_TAG_SEQUENCE), Presence::kOptional),
  };
  static const Layout kLayout = R_LAYOUT(RRecipientKeyIdentifier, AtLeast(1, "nCount", veld::rtext::kAtLeast1), kFields);
  return kLayout;
}

RRecipientKeyIdentifier::RRecipientKeyIdentifier() : m_ucBitMask(0) {}

R_SEQUENCE_RECORD_WITH_BITS(RRecipientKeyIdentifier);

int RRecipientKeyIdentifier::setSubjectKeyIdentifier(const ByteString& keyId) { return m_subjectKeyIdentifier.setValue(keyId); }

int RRecipientKeyIdentifier::setDate(time_t when) {
  // time_t is widened to int64_t for the time member. Its result code goes to setPrimitive, which
  // decides between the error and marking the date present.
  return setPrimitive(*this, layout(), R_SITE, m_date, m_date.setGMTTime(static_cast<int64_t>(when), 0),
                      &m_ucBitMask);
}

int RRecipientKeyIdentifier::setOther(ROtherKeyAttribute& other) {
  return setMember(*this, layout(), R_SITE, m_other, other, &m_ucBitMask);
}

ByteString& RRecipientKeyIdentifier::getSubjectKeyIdentifier() { return getOctets(*this, kClass, R_SITE, "m_subjectKeyIdentifier", m_subjectKeyIdentifier); }

int RRecipientKeyIdentifier::getDate(time_t* when) {
  const Site site = R_SITE;
  // The member's error is checked before anything is written, so *when keeps its old value when
  // this fails.
  if (m_date.getError() != 0) {
    return setError(site.file, site.line, kClass, site.method, "m_date", 1, m_date.getErrorMessage().getString());
  }
  // A null pointer is allowed. The call then only checks the date for an error and returns 0.
  if (when != nullptr) *when = static_cast<time_t>(m_date.getGMTTime());
  return 0;
}
