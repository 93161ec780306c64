/*
 * Decodes ENUMERATED only as a primitive element under its own tag; the value is set and read
 * through the ASN1Integer methods.
 */
#include "ASN1Enumerated.h"

#include "ASN1Texts.h"

ASN1Enumerated::ASN1Enumerated() { m_ucPrimitiveTag = ASN1_TAG_ENUMERATED; }

ASN1Enumerated::ASN1Enumerated(const ByteString& der) : ASN1Enumerated() {
  m_nErrorCode = fromASN1Object(der);
}

int ASN1Enumerated::fromASN1Object(const ByteString& der) {
  return decodeTyped(der, "ASN1Enumerated", ASN1_TAG_ENUMERATED, veld::text::kNotEnumerated, Form::kPrimitive);
}
