/*
 * Decodes a SET through the sequence's container code, with the SET tag and the SET error text.
 */
#include "ASN1Set.h"

#include "ASN1Texts.h"

ASN1Set::ASN1Set() : ASN1Sequence(ASN1_TAG_SET) {}

ASN1Set::ASN1Set(const ByteString& der) : ASN1Set() { m_nErrorCode = fromASN1Object(der); }

int ASN1Set::fromASN1Object(const ByteString& der) {
  return decodeContainer(der, "ASN1Set", ASN1_TAG_SET, veld::text::kNotSet);
}
