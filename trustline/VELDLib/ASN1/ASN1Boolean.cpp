/*
 * Decodes BOOLEAN only as a primitive element under its own tag, and writes or reads its single
 * content octet.
 */
#include "ASN1Boolean.h"

#include "ASN1Texts.h"

ASN1Boolean::ASN1Boolean() { m_ucPrimitiveTag = ASN1_TAG_BOOLEAN; }

ASN1Boolean::ASN1Boolean(const ByteString& der) : ASN1Boolean() {
  m_nErrorCode = fromASN1Object(der);
}

int ASN1Boolean::fromASN1Object(const ByteString& der) {
  return decodeTyped(der, "ASN1Boolean", ASN1_TAG_BOOLEAN, veld::text::kNotBoolean, Form::kPrimitive);
}

int ASN1Boolean::setBoolean(bool value) {
  // Any earlier content is replaced by exactly one octet.
  const unsigned char octet = value ? 0xFF : 0x00;
  m_bsValue.setData(&octet, 1);
  return 0;
}

bool ASN1Boolean::getBoolean() {
  return m_bsValue.getLength() > 0 && m_bsValue.getBytes()[0] != 0;
}
