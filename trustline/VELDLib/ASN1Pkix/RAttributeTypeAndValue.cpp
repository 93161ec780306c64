/*
 * Holds one attribute type and value as an identifier plus the value's encoding; the shared layout
 * encodes and decodes the pair.
 */
#include "RAttributeTypeAndValue.h"

#include "internal/RecordLayout.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

namespace {
constexpr const char kClass[] = "RAttributeTypeAndValue";
}  // namespace

const Layout& RAttributeTypeAndValue::layout() {
  static constexpr Field kFields[] = {
      R_FIELD(RAttributeTypeAndValue, m_type, "First", Universal(ASN1_TAG_OID), Presence::kRequired),
      R_FIELD(RAttributeTypeAndValue, m_bsValue, "value", kNoTypeTest, Presence::kRaw),
  };
  // Decoding demands exactly two components, with the count failure logged under the label asnSeq.
  // The first component must be an OBJECT IDENTIFIER, logged under the label First.
  static const Layout kLayout =
      R_LAYOUT(RAttributeTypeAndValue, Exactly(2, "asnSeq", veld::rtext::kNot2), kFields);
  return kLayout;
}

RAttributeTypeAndValue::RAttributeTypeAndValue() = default;

R_SEQUENCE_RECORD(RAttributeTypeAndValue);

int RAttributeTypeAndValue::setType(const ByteString& oid) {
  return setPrimitive(*this, layout(), R_SITE, m_type, m_type.setOID(oid));
}

int RAttributeTypeAndValue::setType(const char* oid) { return setType(ByteString(oid)); }

// No check is made here: the call always returns 0, and the octets go into the encoding unchanged.
int RAttributeTypeAndValue::setValue(const ByteString& der) {
  m_bsValue = der;
  return 0;
}

ByteString& RAttributeTypeAndValue::getType() {
  return getOidText(*this, kClass, R_SITE, "m_type", m_type);
}

ByteString& RAttributeTypeAndValue::getValue() {
  m_nErrorCode = 0;
  return m_bsValue;
}
