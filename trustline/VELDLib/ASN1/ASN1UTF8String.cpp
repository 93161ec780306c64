/*
 * UTF8String keeps UTF-8 bytes as decoded or set, and converts them from and to little-endian
 * UCS-2 through UUTF8.
 */
#include "ASN1UTF8String.h"

#include "ASN1Texts.h"
#include "UUTF8.h"

ASN1UTF8String::ASN1UTF8String() { m_ucPrimitiveTag = ASN1_TAG_UTF8STRING; }

ASN1UTF8String::ASN1UTF8String(const ByteString& der) : ASN1UTF8String() {
  m_nErrorCode = fromASN1Object(der);
}

int ASN1UTF8String::fromASN1Object(const ByteString& der) {
  return decodeString(der, "ASN1UTF8String", ASN1_TAG_UTF8STRING, veld::text::kNotUTF8String);
}

int ASN1UTF8String::setUnicode(const ByteString& ucs2LittleEndian) {
  // The value is cleared first, so an odd length or a failed conversion leaves it empty.
  m_bsValue.clear();
  // Each UCS-2 unit is two bytes, so an input of 3 bytes is refused.
  if (ucs2LittleEndian.getLength() % 2 != 0) return 1;
  ByteString utf8;
  if (UUTF8::Unicode2UTF8(ucs2LittleEndian, utf8) != 0) return 1;
  m_bsValue = utf8;
  return 0;
}

ByteString& ASN1UTF8String::getUnicode() {
  m_nErrorCode = 0;
  m_bsResult.clear();
  UUTF8::UTF82Unicode(m_bsValue, m_bsResult);
  return m_bsResult;
}
