/*
 * Decodes NULL only as a primitive element under its own tag; the content length is not checked
 * here.
 */
#include "ASN1Null.h"

#include "ASN1Texts.h"

ASN1Null::ASN1Null() { m_ucPrimitiveTag = ASN1_TAG_NULLTAG; }

ASN1Null::ASN1Null(const ByteString& der) : ASN1Null() { m_nErrorCode = fromASN1Object(der); }

int ASN1Null::fromASN1Object(const ByteString& der) {
  return decodeTyped(der, "ASN1Null", ASN1_TAG_NULLTAG, veld::text::kNotNull, Form::kPrimitive);
}
