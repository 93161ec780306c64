// UserNotice ::= SEQUENCE { noticeRef NoticeReference OPTIONAL,
//                           explicitText DisplayText OPTIONAL }
// An empty notice is accepted and written (30 00).
#pragma once

#include "RDisplayText.h"
#include "RNoticeReference.h"

class RUserNotice : public RObject {
 public:
  enum : unsigned char { kNoticeRef = 0x01, kExplicitText = 0x02 };

  RUserNotice();

  // A failed decode leaves the record as it was.
  R_RECORD_INTERFACE(RUserNotice);

  // Copied through DER: 1 "data", 2 "m_noticeRef".
  int setNoticeReference(RNoticeReference& reference);
  // Taken by its held encoding: 2 "m_explicitText" when it does not read
  // (nothing chosen included).
  int setDisplayText(RDisplayText& text);

  RNoticeReference& getNoticeReference() { return m_noticeRef; }
  RDisplayText& getDisplayText() { return m_explicitText; }
  unsigned char getBitMask() const { return m_ucBitMask; }

 private:
  static const veld::record::Layout& layout();

  unsigned char m_ucBitMask;
  RNoticeReference m_noticeRef;
  RDisplayText m_explicitText;
};
