// RecipientKeyIdentifier ::= SEQUENCE { subjectKeyIdentifier SubjectKeyIdentifier,
//                                       date                 GeneralizedTime OPTIONAL,
//                                       other                OtherKeyAttribute OPTIONAL }
// The date is read with the strict time check (its text and instant).
#pragma once

#include "ASN1GeneralizedTime.h"
#include "ASN1OctetString.h"
#include "RObject.h"
#include "ROtherKeyAttribute.h"

#include <ctime>

class RRecipientKeyIdentifier : public RObject {
 public:
  // Bits of getBitMask.
  enum : unsigned char { kDate = 0x01, kOther = 0x02 };

  RRecipientKeyIdentifier();
  R_RECORD_INTERFACE(RRecipientKeyIdentifier);

  // The octet string's own result, without a trace.
  int setSubjectKeyIdentifier(const ByteString& keyId);
  // The instant as GeneralizedTime in UTC without a fraction; 1 "m_date"
  // when refused. Marks it present.
  int setDate(time_t when);
  // Through DER: 1 "data", 2 "m_other"; marks it present.
  int setOther(ROtherKeyAttribute& other);

  // The key identifier octets; error code 0.
  ByteString& getSubjectKeyIdentifier();
  // The instant of the date through the pointer: 0, or 1 "m_date" when the
  // time holds an error.
  int getDate(time_t* when);
  ROtherKeyAttribute& getOther() { return m_other; }
  unsigned char getBitMask() const { return m_ucBitMask; }

 private:
  static const veld::record::Layout& layout();

  unsigned char m_ucBitMask;
  ASN1OctetString m_subjectKeyIdentifier;
  ASN1GeneralizedTime m_date;
  ROtherKeyAttribute m_other;
};
