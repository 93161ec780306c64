/*
 * T61String: the constructor sets the primitive tag, and decoding runs the shared string decoder,
 * which checks the tag only.
 */
#include "ASN1T61String.h"

#include "ASN1Texts.h"

ASN1T61String::ASN1T61String() { m_ucPrimitiveTag = ASN1_TAG_T61STRING; }

ASN1T61String::ASN1T61String(const ByteString& der) : ASN1T61String() {
  m_nErrorCode = fromASN1Object(der);
}

int ASN1T61String::fromASN1Object(const ByteString& der) {
  return decodeString(der, "ASN1T61String", ASN1_TAG_T61STRING, veld::text::kNotT61String);
}
