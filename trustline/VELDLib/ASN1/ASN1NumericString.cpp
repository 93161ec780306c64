/*
 * Decodes NumericString under its own tag and joins constructed segments; setValue stores only the
 * digits and the space.
 */
#include "ASN1NumericString.h"

#include "ASN1Texts.h"

#include <cstring>

namespace {
bool accepted(unsigned char c) {
  return (c >= '0' && c <= '9') || c == ' ';
}
}  // namespace

ASN1NumericString::ASN1NumericString() { m_ucPrimitiveTag = ASN1_TAG_NUMERICSTRING; }

ASN1NumericString::ASN1NumericString(const ByteString& der) : ASN1NumericString() {
  m_nErrorCode = fromASN1Object(der);
}

int ASN1NumericString::fromASN1Object(const ByteString& der) {
  return decodeString(der, "ASN1NumericString", ASN1_TAG_NUMERICSTRING, veld::text::kNotNumericString);
}

// The first refused byte makes this return 1 with that byte in the message, and the value is left
// unchanged.
int ASN1NumericString::setValue(const void* data, int length) {
  return setCheckedValue(data, length, accepted, "ASN1NumericString", veld::text::kNotNumericChar);
}
