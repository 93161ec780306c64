/*
 * Holds an OtherName as an identifier plus the complete [0]-wrapped encoding of its value.
 * setValue builds that wrapper itself, and the shared layout encodes and decodes both members.
 */
#include "RAnotherName.h"

#include "internal/RecordLayout.h"

using namespace veld::record;

namespace {
constexpr const char kClass[] = "RAnotherName";
constexpr unsigned char kContextClass = 0x80;
}  // namespace

const Layout& RAnotherName::layout() {
  static constexpr Field kFields[] = {
      R_FIELD(RAnotherName, m_typeId, "type-id", kNoTypeTest, Presence::kRequired),
      R_FIELD(RAnotherName, m_bsValue, "value", kNoTypeTest, Presence::kRaw),
  };
  static const Layout kLayout = R_LAYOUT(RAnotherName, NoCountTest(), kFields);
  return kLayout;
}

RAnotherName::RAnotherName() = default;

R_SEQUENCE_RECORD(RAnotherName);

int RAnotherName::setTypeId(const ByteString& oid) {
  return setPrimitive(*this, layout(), R_SITE, m_typeId, m_typeId.setOID(oid));
}

int RAnotherName::setTypeId(const char* oid) { return setTypeId(ByteString(oid)); }

// m_bsValue is written only after both the parse and the wrap succeed, so a failure leaves the
// held value as it was.
int RAnotherName::setValue(const ByteString& der) {
  ASN1Object element;
  if (element.fromASN1Object(der) != 0) {
    return SET_ERROR(kClass, "setValue", "asnObject", 1, element.getErrorMessage().getString());
  }
  // Tag number 0 with class octet 0x80 puts a context-specific [0] EXPLICIT around the parsed
  // element; for example, an inner 0C 01 41 would be held as A0 03 0C 01 41.
  element.setExplicit(0, kContextClass);
  const ByteString& wrapped = element.toASN1Object();
  if (element.getError() != 0) {
    return SET_ERROR(kClass, "setValue", "asnObject", 2, element.getErrorMessage().getString());
  }
  m_bsValue = wrapped;
  return 0;
}

ByteString& RAnotherName::getTypeId() { return getOidText(*this, kClass, R_SITE, "m_typeId", m_typeId); }

ByteString& RAnotherName::getValue() {
  m_nErrorCode = 0;
  return m_bsValue;
}
