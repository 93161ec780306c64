// NoticeReference ::= SEQUENCE { organization DisplayText,
//                                noticeNumbers SEQUENCE OF INTEGER }
// The numbers are held as their encodings and read one at a time; the list
// may be empty.
#pragma once

#include "ASN1Integer.h"
#include "ASN1Sequence.h"
#include "RDisplayText.h"

class RNoticeReference : public RObject {
 public:
  RNoticeReference();
  explicit RNoticeReference(const ByteString& der);

  ByteString& toASN1Object() override;
  // A failed decode leaves the record as it was.
  int fromASN1Object(const ByteString& der) override;

  // Taken by its held encoding: 1 "data" when nothing is chosen, 2
  // "m_organization" when it does not read.
  int setOrganization(RDisplayText& organization);
  RDisplayText& getOrganization() { return m_organization; }

  // 1 "asnNoticeNumbers" when the number cannot be appended.
  int addNoticeNumber(int number);
  // The INTEGER's content octets, held as they are.
  int addNoticeNumber(const ByteString& octets);
  // 0, 1 outside the list ("m_noticeNumbers"), 2 when the entry is no
  // INTEGER or does not fit an int ("asnNoticeNumbers").
  int getNoticeNumber(int index, int* number);
  // The octets without a leading sign octet: 1 outside the list, 2 no
  // INTEGER, 3 "Notice Number is Negative.".
  ByteString& getByteStringNoticeNumber(int index);
  int getNoticeNumberCount() const { return m_noticeNumbers.getComponentCount(); }

 private:
  static const veld::record::Layout& layout();
  int readFresh(const ByteString& der) override;
  int appendNumber(const char* method, ASN1Integer& number);
  int readNumber(const char* method, int index, ASN1Integer& number);

  RDisplayText m_organization;
  ASN1Sequence m_noticeNumbers;
};
