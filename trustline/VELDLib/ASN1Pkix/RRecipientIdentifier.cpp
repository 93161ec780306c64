#include "RRecipientIdentifier.h"

#include "ASN1OctetString.h"
#include "internal/RecordChoice.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

// The table serves the setters and the encoder. Decoding is by hand: the
// key identifier is any primitive context tag, and a constructed one is
// refused.
const ChoiceLayout& RRecipientIdentifier::choices() {
  static constexpr Alternative kAlternatives[] = {
      R_HELD_NAMED_ALTERNATIVE("issuerAndSerialNumber", ASN1_TAG_SEQUENCE, kIssuerAndSerialNumber),
      R_HELD_TAGGED_ALTERNATIVE("subjectKeyIdentifier", Tagging::kImplicit, 0, kSubjectKeyIdentifier),
  };
  static const ChoiceLayout kLayout = R_CHOICE_LAYOUT(RRecipientIdentifier, kAlternatives, veld::rtext::kNotChosen,
                                                      veld::rtext::kUnknownChosen, "asnObj", false);
  return kLayout;
}

RRecipientIdentifier::RRecipientIdentifier() : m_ucBitMask(0) {}

R_RECORD_BASICS(RRecipientIdentifier);

ByteString& RRecipientIdentifier::toASN1Object() {
  return encodeHeldChoice(*this, m_ucBitMask, m_bsEncoded, choices());
}

int RRecipientIdentifier::fromASN1Object(const ByteString& der) {
  return decodeWhole(*this, [&](RRecipientIdentifier& self) {
    const ChoiceLayout& layout = choices();
    ASN1Object element;
    if (int code = readHeldElement(self, layout, element, der)) return code;
    unsigned char choice = kSubjectKeyIdentifier;
    if (element.getTaggedType() == ASN1_UNTAGGED) {
      RIssuerAndSerialNumber id;
      if (int code = probeHeldAlternative(self, layout, "issuerAndSerialNumber", 2, id, der)) return code;
      choice = kIssuerAndSerialNumber;
    } else if (element.getTaggedType() != ASN1_IMPLICIT) {
      return failHeldChoice(self, layout, "asnObj", 3, layout.unknownText);
    }
    self.m_ucBitMask = choice;
    self.m_bsEncoded = der;
    return 0;
  });
}

int RRecipientIdentifier::setIssuerAndSerialNumber(RIssuerAndSerialNumber& issuerAndSerial) {
  return holdRecord(*this, choices(), R_SITE, kIssuerAndSerialNumber, issuerAndSerial, 1, m_bsEncoded, m_ucBitMask);
}

int RRecipientIdentifier::setSubjectKeyIdentifier(const ByteString& keyId) {
  ASN1OctetString value;
  const int code = value.setValue(keyId);
  return holdAlternative(*this, choices(), R_SITE, kSubjectKeyIdentifier, value, code, m_bsEncoded, m_ucBitMask);
}
