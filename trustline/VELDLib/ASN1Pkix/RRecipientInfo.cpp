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
// IMPLICIT kari or kekri is refused there. The key-transport record the
// check reads is kept for getKeyTransRecipientInfoRecord, so a caller does
// not read it again.
int RRecipientInfo::fromASN1Object(const ByteString& der) {
  return decodeWhole(*this, [&](RRecipientInfo& self) {
    std::string text;
    self.m_keyTrans.drop();
    return decodeCheckedHeldChoice(self, choices(), der, self.m_ucBitMask, self.m_bsEncoded,
                                   [&](const Alternative& a) -> const char* {
                                     if (a.choice == kKeyTrans) {
                                       const char* failure = failureReading(self.m_keyTrans.fresh(), der, text);
                                       if (failure == nullptr) self.m_keyTrans.keep();
                                       return failure;
                                     }
                                     if (a.choice == kKeyAgree) {
                                       RKeyAgreeRecipientInfo kari;
                                       return failureReading(kari, der, text);
                                     }
                                     RKEKRecipientInfo kekri;
                                     return failureReading(kekri, der, text);
                                   });
  });
}

RKeyTransRecipientInfo& RRecipientInfo::getKeyTransRecipientInfoRecord() { return m_keyTrans.read(m_bsEncoded); }

int RRecipientInfo::setKeyTransRecipientInfo(RKeyTransRecipientInfo& info) {
  m_keyTrans.drop();
  return holdRecord(*this, choices(), R_SITE, kKeyTrans, info, 1, m_bsEncoded, m_ucBitMask);
}

int RRecipientInfo::setKeyAgreeRecipientInfo(RKeyAgreeRecipientInfo& info) {
  m_keyTrans.drop();
  RKeyAgreeRecipientInfo copy;
  return holdCopyOf(*this, choices(), R_SITE, kKeyAgree, info, copy, m_bsEncoded, m_ucBitMask);
}

int RRecipientInfo::setKEKRecipientInfo(RKEKRecipientInfo& info) {
  m_keyTrans.drop();
  RKEKRecipientInfo copy;
  return holdCopyOf(*this, choices(), R_SITE, kKEK, info, copy, m_bsEncoded, m_ucBitMask);
}
