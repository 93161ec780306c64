#include "RKeyAgreeRecipientIdentifier.h"

#include "internal/RecordChoice.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

const ChoiceLayout& RKeyAgreeRecipientIdentifier::choices() {
  static constexpr Alternative kAlternatives[] = {
      R_HELD_NAMED_ALTERNATIVE("issuerAndSerialNum", ASN1_TAG_SEQUENCE, kIssuerAndSerialNumber),
      R_HELD_TAGGED_ALTERNATIVE("recKeyId", Tagging::kImplicitSequence, 0, kRecipientKeyIdentifier),
  };
  static const ChoiceLayout kLayout = R_CHOICE_LAYOUT(RKeyAgreeRecipientIdentifier, kAlternatives,
                                                      veld::rtext::kDoesNotChosen, veld::rtext::kDoesNotChosen,
                                                      "asnObj", false);
  return kLayout;
}

RKeyAgreeRecipientIdentifier::RKeyAgreeRecipientIdentifier() : m_ucBitMask(0) {}

R_RECORD_BASICS(RKeyAgreeRecipientIdentifier);

ByteString& RKeyAgreeRecipientIdentifier::toASN1Object() {
  return encodeHeldChoice(*this, m_ucBitMask, m_bsEncoded, choices());
}

// The alternative is read by its record and written again by it: what is
// held is that record's encoding, not the input.
int RKeyAgreeRecipientIdentifier::fromASN1Object(const ByteString& der) {
  return decodeWhole(*this, [&](RKeyAgreeRecipientIdentifier& self) {
    const ChoiceLayout& layout = choices();
    ASN1Object element;
    if (int code = readHeldElement(self, layout, element, der)) return code;
    if (element.getTaggedType() == ASN1_UNTAGGED) {
      RIssuerAndSerialNumber id;
      if (int code = probeHeldAlternative(self, layout, "issuerAndSerialNum", 2, id, der)) return code;
      return holdRecord(self, layout, {layout.file, layout.line, "fromASN1Object"}, kIssuerAndSerialNumber, id, 3,
                        self.m_bsEncoded, self.m_ucBitMask);
    }
    if (element.getTagClass() != 0x80 || element.getOptionTagNo() != 0) return failHeldChoice(self, layout, "asnObj", 6, layout.unknownText);
    ByteString plain(der);
    plain.setAt(0, 0x30);
    RRecipientKeyIdentifier keyId;
    if (int code = probeHeldAlternative(self, layout, "recipientKeyId", 4, keyId, plain)) return code;
    return holdRecord(self, layout, {layout.file, layout.line, "fromASN1Object"}, kRecipientKeyIdentifier, keyId, 5,
                      self.m_bsEncoded, self.m_ucBitMask);
  });
}

int RKeyAgreeRecipientIdentifier::setIssuerAndSerialNumber(RIssuerAndSerialNumber& issuerAndSerial) {
  return holdRecord(*this, choices(), R_SITE, kIssuerAndSerialNumber, issuerAndSerial, 1, m_bsEncoded, m_ucBitMask);
}

int RKeyAgreeRecipientIdentifier::setRecipientKeyIdentifier(RRecipientKeyIdentifier& keyId) {
  RRecipientKeyIdentifier copy;
  return holdCopyOf(*this, choices(), R_SITE, kRecipientKeyIdentifier, keyId, copy, m_bsEncoded, m_ucBitMask);
}
