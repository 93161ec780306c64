/*
 * Decodes a BMPString under its own universal tag; a constructed value is joined from its segments
 * by the shared string decoder.
 */
#include "ASN1BMPString.h"

#include "ASN1Texts.h"

ASN1BMPString::ASN1BMPString() { m_ucPrimitiveTag = ASN1_TAG_BMPSTRING; }

ASN1BMPString::ASN1BMPString(const ByteString& der) : ASN1BMPString() {
  m_nErrorCode = fromASN1Object(der);
}

int ASN1BMPString::fromASN1Object(const ByteString& der) {
  return decodeString(der, "ASN1BMPString", ASN1_TAG_BMPSTRING, veld::text::kNotBMPString);
}
