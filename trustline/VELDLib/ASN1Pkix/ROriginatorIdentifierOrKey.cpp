#include "ROriginatorIdentifierOrKey.h"

#include "ASN1OctetString.h"
#include "internal/RecordChoice.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

const ChoiceLayout& ROriginatorIdentifierOrKey::choices() {
  static constexpr Alternative kAlternatives[] = {
      R_HELD_NAMED_ALTERNATIVE("issuerAndSerialNumber", ASN1_TAG_SEQUENCE, kIssuerAndSerialNumber),
      R_HELD_TAGGED_ALTERNATIVE("asnSubKeyId", Tagging::kExplicit, 0, kSubjectKeyIdentifier),
      R_HELD_TAGGED_ALTERNATIVE("originatorKey", Tagging::kExplicit, 1, kOriginatorKey),
  };
  static const ChoiceLayout kLayout =
      R_CHOICE_LAYOUT(ROriginatorIdentifierOrKey, kAlternatives, veld::rtext::kDoesNotChosen,
                      veld::rtext::kNotChosenOrUnknown, "asnObj", false);
  return kLayout;
}

ROriginatorIdentifierOrKey::ROriginatorIdentifierOrKey() : m_ucBitMask(0) {}

R_RECORD_BASICS(ROriginatorIdentifierOrKey);

ByteString& ROriginatorIdentifierOrKey::toASN1Object() {
  return encodeHeldChoice(*this, m_ucBitMask, m_bsEncoded, choices());
}

// Each alternative is checked by its own decoder; the originator key's
// record reads a constructed [1] as an EXPLICIT wrapper, so an IMPLICIT
// one is refused there.
int ROriginatorIdentifierOrKey::fromASN1Object(const ByteString& der) {
  return decodeWhole(*this, [&](ROriginatorIdentifierOrKey& self) {
    const ChoiceLayout& layout = choices();
    ASN1Object element;
    if (int code = readHeldElement(self, layout, element, der)) return code;
    const int tagNo = element.getTaggedType() == ASN1_UNTAGGED ? -1 : element.getOptionTagNo();
    unsigned char choice = 0;
    if (tagNo == -1) {
      RIssuerAndSerialNumber id;
      if (int code = probeHeldAlternative(self, layout, "issuerAndSerialNumber", 2, id, der)) return code;
      choice = kIssuerAndSerialNumber;
    } else if (tagNo == 0 && element.getTagClass() == 0x80) {
      ASN1OctetString keyId;
      if (keyId.fromASN1Object(der) != 0) {
        return failHeldChoice(self, layout, "asnSubKeyId", 3, keyId.getErrorMessage().getString());
      }
      choice = kSubjectKeyIdentifier;
    } else if (tagNo == 1 && element.getTagClass() == 0x80) {
      ROriginatorPublicKey key;
      if (int code = probeHeldAlternative(self, layout, "originatorKey", 4, key, der)) return code;
      choice = kOriginatorKey;
    } else {
      return failHeldChoice(self, layout, "asnObj", 5, layout.unknownText);
    }
    self.m_ucBitMask = choice;
    self.m_bsEncoded = der;
    return 0;
  });
}

int ROriginatorIdentifierOrKey::setIssuerAndSerialNumber(RIssuerAndSerialNumber& issuerAndSerial) {
  return holdRecord(*this, choices(), R_SITE, kIssuerAndSerialNumber, issuerAndSerial, 1, m_bsEncoded, m_ucBitMask);
}

int ROriginatorIdentifierOrKey::setSubjectKeyIdentifier(const ByteString& keyId) {
  ASN1OctetString value;
  // A refused value and one that does not encode are the one failure here.
  const int code = holdAlternative(*this, choices(), R_SITE, kSubjectKeyIdentifier, value, value.setValue(keyId),
                                   m_bsEncoded, m_ucBitMask);
  return code == 0 ? 0 : 1;
}

int ROriginatorIdentifierOrKey::setOriginatorPublicKey(ROriginatorPublicKey& key) {
  ROriginatorPublicKey copy;
  return holdCopyOf(*this, choices(), R_SITE, kOriginatorKey, key, copy, m_bsEncoded, m_ucBitMask);
}
