#include "RRecipientInfo.h"

#include "internal/RecordChoice.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

const ChoiceLayout& RRecipientInfo::choices() {
  static constexpr Alternative kAlternatives[] = {
      R_HELD_NAMED_ALTERNATIVE("keyTransRecipientInfo", ASN1_TAG_SEQUENCE, kKeyTrans),
      R_HELD_TAGGED_ALTERNATIVE("keyAgreeRecipientInfo", Tagging::kExplicit, 1, kKeyAgree),
      R_HELD_TAGGED_ALTERNATIVE("kEKRecipientInfo", Tagging::kExplicit, 2, kKEK),
  };
  static const ChoiceLayout kLayout = R_CHOICE_LAYOUT(RRecipientInfo, kAlternatives, veld::rtext::kNotChosen,
                                                      veld::rtext::kUnknownChosen, "asnObj", false);
  return kLayout;
}

RRecipientInfo::RRecipientInfo() : m_ucBitMask(0) {}

R_RECORD_BASICS(RRecipientInfo);

ByteString& RRecipientInfo::toASN1Object() { return encodeHeldChoice(*this, m_ucBitMask, m_bsEncoded, choices()); }

// Each alternative is checked by its record, given the whole element: the
// records read a constructed [1] or [2] as an EXPLICIT wrapper, so an
// IMPLICIT kari or kekri is refused there.
int RRecipientInfo::fromASN1Object(const ByteString& der) {
  return decodeWhole(*this, [&](RRecipientInfo& self) {
    const ChoiceLayout& layout = choices();
    ASN1Object element;
    if (int code = readHeldElement(self, layout, element, der)) return code;
    const int tagNo = element.getTaggedType() == ASN1_UNTAGGED ? -1 : element.getOptionTagNo();
    unsigned char choice = 0;
    if (tagNo == -1) {
      RKeyTransRecipientInfo ktri;
      if (int code = probeHeldAlternative(self, layout, "keyTransRecipientInfo", 2, ktri, der)) return code;
      choice = kKeyTrans;
    } else if (tagNo == 1 && element.getTagClass() == 0x80) {
      RKeyAgreeRecipientInfo kari;
      if (int code = probeHeldAlternative(self, layout, "keyAgreeRecipientInfo", 3, kari, der)) return code;
      choice = kKeyAgree;
    } else if (tagNo == 2 && element.getTagClass() == 0x80) {
      RKEKRecipientInfo kekri;
      if (int code = probeHeldAlternative(self, layout, "kEKRecipientInfo", 4, kekri, der)) return code;
      choice = kKEK;
    } else {
      return failHeldChoice(self, layout, "asnObj", 5, layout.unknownText);
    }
    self.m_ucBitMask = choice;
    self.m_bsEncoded = der;
    return 0;
  });
}

int RRecipientInfo::setKeyTransRecipientInfo(RKeyTransRecipientInfo& info) {
  return holdRecord(*this, choices(), R_SITE, kKeyTrans, info, 1, m_bsEncoded, m_ucBitMask);
}

int RRecipientInfo::setKeyAgreeRecipientInfo(RKeyAgreeRecipientInfo& info) {
  RKeyAgreeRecipientInfo copy;
  return holdCopyOf(*this, choices(), R_SITE, kKeyAgree, info, copy, m_bsEncoded, m_ucBitMask);
}

int RRecipientInfo::setKEKRecipientInfo(RKEKRecipientInfo& info) {
  RKEKRecipientInfo copy;
  return holdCopyOf(*this, choices(), R_SITE, kKEK, info, copy, m_bsEncoded, m_ucBitMask);
}
