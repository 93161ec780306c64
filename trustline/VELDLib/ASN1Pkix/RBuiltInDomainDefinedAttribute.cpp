/*
 * Holds two PrintableStrings, type and value, and encodes and decodes them as a two-component
 * SEQUENCE through the shared layout. The setters rely on the string class to refuse text it
 * cannot hold.
 */
#include "RBuiltInDomainDefinedAttribute.h"

#include "internal/RecordLayout.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

const Layout& RBuiltInDomainDefinedAttribute::layout() {
  static constexpr Field kFields[] = {
      R_FIELD(RBuiltInDomainDefinedAttribute, m_type, "type", Universal(ASN1_TAG_PRINTABLESTRING),
              Presence::kRequired)
          .typeTestText("type component is not ASN1_TAG_PRINTIBLESTRING."),
      R_FIELD(RBuiltInDomainDefinedAttribute, m_value, "m_value", Universal(ASN1_TAG_PRINTABLESTRING),
              Presence::kRequired)
          .typeTestText("m_value component is not ASN1_TAG_PRINTIBLESTRING."),
  };
  // Decoding refuses any count other than two. Each component must carry the PrintableString tag,
  // and a mismatch reports the failure text given on its field.
  static const Layout kLayout =
      R_LAYOUT(RBuiltInDomainDefinedAttribute, Exactly(2, "asnSeq", veld::rtext::kNot2), kFields);
  return kLayout;
}

RBuiltInDomainDefinedAttribute::RBuiltInDomainDefinedAttribute() = default;

R_RECORD_BASICS(RBuiltInDomainDefinedAttribute);

// A bit mask of 0 is passed because both fields are required and need no presence bit.
ByteString& RBuiltInDomainDefinedAttribute::toASN1Object() { return encode(*this, 0, layout()); }

int RBuiltInDomainDefinedAttribute::readFresh(const ByteString& der) {
  return decode(*this, layout(), der);
}

int RBuiltInDomainDefinedAttribute::setType(const ByteString& text) {
  // The string refuses a text it cannot hold and keeps its value then.
  return setPrimitive(*this, layout(), R_SITE, m_type, m_type.setValue(text));
}

int RBuiltInDomainDefinedAttribute::setValue(const ByteString& text) {
  // The string refuses a text it cannot hold and keeps its value then.
  return setPrimitive(*this, layout(), R_SITE, m_value, m_value.setValue(text));
}

// The text is copied into m_bsResult, so the returned reference is overwritten by the next getter
// call on this record.
ByteString& RBuiltInDomainDefinedAttribute::getType() {
  m_nErrorCode = 0;
  m_bsResult = m_type.getValue();
  return m_bsResult;
}

ByteString& RBuiltInDomainDefinedAttribute::getValue() {
  m_nErrorCode = 0;
  m_bsResult = m_value.getValue();
  return m_bsResult;
}
