/*
 * Binds OCTET STRING to the shared string decoder: it takes its own universal tag in either form
 * and joins a constructed BER value into one primitive value.
 */
#include "ASN1OctetString.h"

#include "ASN1Texts.h"

namespace {
constexpr const char kClass[] = "ASN1OctetString";
}  // namespace

ASN1OctetString::ASN1OctetString() { m_ucPrimitiveTag = ASN1_TAG_OCTETSTRING; }

ASN1OctetString::ASN1OctetString(const ByteString& der) : ASN1OctetString() {
  m_nErrorCode = fromASN1Object(der);
}

int ASN1OctetString::fromASN1Object(const ByteString& der) {
  return decodeString(der, kClass, ASN1_TAG_OCTETSTRING, veld::text::kNotOctetString);
}
