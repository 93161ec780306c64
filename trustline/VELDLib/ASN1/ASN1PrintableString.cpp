/*
 * PrintableString content is held to the type's character set when it is set, while decoding only
 * checks the tag and joins segments.
 */
#include "ASN1PrintableString.h"

#include "ASN1Texts.h"

#include <cstring>

namespace {
bool accepted(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  // strchr also matches the terminating NUL of its pattern, so byte 0 has to be excluded
  // explicitly.
  return std::strchr(" '()+,-./:=?", c) != nullptr && c != 0;
}
}  // namespace

ASN1PrintableString::ASN1PrintableString() { m_ucPrimitiveTag = ASN1_TAG_PRINTABLESTRING; }

ASN1PrintableString::ASN1PrintableString(const ByteString& der) : ASN1PrintableString() {
  m_nErrorCode = fromASN1Object(der);
}

int ASN1PrintableString::fromASN1Object(const ByteString& der) {
  return decodeString(der, "ASN1PrintableString", ASN1_TAG_PRINTABLESTRING, veld::text::kNotPrintableString);
}

int ASN1PrintableString::setValue(const void* data, int length) {
  return setCheckedValue(data, length, accepted, "ASN1PrintableString", veld::text::kNotPrintableChar);
}
