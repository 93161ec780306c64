/*
 * Decodes IA5String under its own tag and joins constructed segments; setValue stores only bytes
 * from 0x20 to 0x7E.
 */
#include "ASN1IA5String.h"

#include "ASN1Texts.h"

#include <cstring>

namespace {
// Tab, other control bytes, DEL and every byte above 0x7E are refused.
bool accepted(unsigned char c) {
  return c >= 0x20 && c <= 0x7E;
}
}  // namespace

ASN1IA5String::ASN1IA5String() { m_ucPrimitiveTag = ASN1_TAG_IA5STRING; }

ASN1IA5String::ASN1IA5String(const ByteString& der) : ASN1IA5String() {
  m_nErrorCode = fromASN1Object(der);
}

int ASN1IA5String::fromASN1Object(const ByteString& der) {
  return decodeString(der, "ASN1IA5String", ASN1_TAG_IA5STRING, veld::text::kNotIA5String);
}

// An empty or null input passes the check and clears the value.
int ASN1IA5String::setValue(const void* data, int length) {
  return setCheckedValue(data, length, accepted, "ASN1IA5String", veld::text::kNotIA5Char);
}
