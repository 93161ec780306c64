/*
 * VisibleString: decoding checks the tag only, while setValue refuses bytes outside accepted()'s
 * set through the shared checked setter.
 */
#include "ASN1VisibleString.h"

#include "ASN1Texts.h"

#include <cstring>

namespace {
bool accepted(unsigned char c) {
  // The range test runs first, so byte 0 never reaches strchr's match on the terminator; '#'
  // (0x23) is refused and 'A' is accepted.
  return c >= 0x20 && c <= 0x7E && std::strchr("#$[]`{}", c) == nullptr;
}
}  // namespace

ASN1VisibleString::ASN1VisibleString() { m_ucPrimitiveTag = ASN1_TAG_VISIBLESTRING; }

ASN1VisibleString::ASN1VisibleString(const ByteString& der) : ASN1VisibleString() {
  m_nErrorCode = fromASN1Object(der);
}

int ASN1VisibleString::fromASN1Object(const ByteString& der) {
  return decodeString(der, "ASN1VisibleString", ASN1_TAG_VISIBLESTRING, veld::text::kNotVisibleString);
}

int ASN1VisibleString::setValue(const void* data, int length) {
  return setCheckedValue(data, length, accepted, "ASN1VisibleString", veld::text::kNotVisibleChar);
}
