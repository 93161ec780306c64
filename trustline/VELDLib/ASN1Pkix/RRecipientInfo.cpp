#include "RRecipientInfo.h"

#include "internal/RecordChoice.h"
#include "internal/RecordTexts.h"

using namespace veld::record;

// Each alternative is checked by its record, given the whole element: the
// records read a constructed [1] or [2] as an EXPLICIT wrapper, so an
// IMPLICIT kari or kekri is refused there. The key-transport record the
// check reads is kept for getKeyTransRecipientInfoRecord, so a caller does
// not read it again.
const ChoiceLayout& RRecipientInfo::choices() {
  static constexpr Alternative kAlternatives[] = {
      R_HELD_NAMED_ALTERNATIVE("keyTransRecipientInfo", ASN1_TAG_SEQUENCE, kKeyTrans)
          .checkedBy(&readsAndKeeps<RRecipientInfo, RKeyTransRecipientInfo, &RRecipientInfo::m_keyTrans>),
      R_HELD_TAGGED_ALTERNATIVE("keyAgreeRecipientInfo", Tagging::kExplicit, 1, kKeyAgree)
          .checkedBy(&readsAs<RKeyAgreeRecipientInfo>),
      R_HELD_TAGGED_ALTERNATIVE("kEKRecipientInfo", Tagging::kExplicit, 2, kKEK).checkedBy(&readsAs<RKEKRecipientInfo>),
  };
  static const ChoiceLayout kLayout = R_CHOICE_LAYOUT(RRecipientInfo, kAlternatives, veld::rtext::kNotChosen,
                                                      veld::rtext::kUnknownChosen, "asnObj", false)
                                          .selectedBy(Selection::kByContextNumber);
  return kLayout;
}

RRecipientInfo::RRecipientInfo() : m_ucBitMask(0) {}

R_HELD_CHOICE_RECORD(RRecipientInfo);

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
