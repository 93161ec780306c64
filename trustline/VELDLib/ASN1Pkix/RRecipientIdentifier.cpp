/*
 * Holds a RecipientIdentifier CHOICE as the chosen alternative's encoding in m_bsEncoded, with
 * m_ucBitMask naming the alternative. The choice layout selects by tag mode. Decoding the
 * issuer-and-serial alternative also leaves a parsed record in m_issuerAndSerial, and both setters
 * drop that record first, so getIssuerAndSerialNumberRecord never hands out one left over from an
 * earlier value.
 */
#include "RRecipientIdentifier.h"

#include "ASN1OctetString.h"
#include "internal/RecordChoice.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

// The key identifier is any IMPLICIT tag, and an EXPLICIT one is refused.
// The issuer and serial number its check reads are kept for
// getIssuerAndSerialNumberRecord, so a caller does not read them again.
const ChoiceLayout& RRecipientIdentifier::choices() {
  static constexpr Alternative kAlternatives[] = {
      R_HELD_NAMED_ALTERNATIVE("issuerAndSerialNumber", ASN1_TAG_SEQUENCE, kIssuerAndSerialNumber)
          .checkedBy(&readsAndKeeps<RRecipientIdentifier, RIssuerAndSerialNumber, &RRecipientIdentifier::m_issuerAndSerial>),
      R_HELD_TAGGED_ALTERNATIVE("subjectKeyIdentifier", Tagging::kImplicit, 0, kSubjectKeyIdentifier),
  };
  static const ChoiceLayout kLayout = R_CHOICE_LAYOUT(RRecipientIdentifier, kAlternatives, veld::rtext::kNotChosen,
                                                      veld::rtext::kUnknownChosen, "asnObj", false)
                                          .selectedBy(Selection::kByTagMode);
  return kLayout;
}

RRecipientIdentifier::RRecipientIdentifier() : m_ucBitMask(0) {}

R_HELD_CHOICE_RECORD(RRecipientIdentifier);

RIssuerAndSerialNumber& RRecipientIdentifier::getIssuerAndSerialNumberRecord() {
  return m_issuerAndSerial.read(m_bsEncoded);
}

int RRecipientIdentifier::setIssuerAndSerialNumber(RIssuerAndSerialNumber& issuerAndSerial) {
  m_issuerAndSerial.drop();
  return holdRecord(*this, choices(), R_SITE, kIssuerAndSerialNumber, issuerAndSerial, 1, m_bsEncoded, m_ucBitMask);
}

int RRecipientIdentifier::setSubjectKeyIdentifier(const ByteString& keyId) {
  m_issuerAndSerial.drop();
  ASN1OctetString value;
  // The octet string's own code is passed on, so holdAlternative can report a value that did not
  // encode separately from a refused alternative.
  const int code = value.setValue(keyId);
  return holdAlternative(*this, choices(), R_SITE, kSubjectKeyIdentifier, value, code, m_bsEncoded, m_ucBitMask);
}
