// HashContent ::= SEQUENCE { idn       PrintableString,
//                            randomNum BIT STRING }
// The input of the virtual identifier's hash: the subject's national
// identification number and a random value. Both are private: they never
// enter a trace, and they are overwritten when replaced and when the record
// goes.
#pragma once

#include "ASN1BitString.h"
#include "ASN1PrintableString.h"
#include "RObject.h"

class RHashContent : public RObject {
 public:
  RHashContent();
  R_RECORD_INTERFACE(RHashContent);
  // The destructor wipes the key material; copies and moves are member by member.
  ~RHashContent() override;
  RHashContent(const RHashContent&) = default;
  RHashContent(RHashContent&&) = default;
  RHashContent& operator=(const RHashContent&) = default;
  RHashContent& operator=(RHashContent&&) = default;

  // The number as text; 1 "m_idn" when the PrintableString refuses a character.
  int setIdn(const ByteString& idn);
  // The octets as a BIT STRING without unused bits; 1 "m_randomNum" when refused.
  int setRandomNum(const ByteString& random);

  // The number as text, error code 0.
  ByteString& getIdn();
  // The octets after the unused-bits octet; 1 "m_randomNum" when the BIT
  // STRING is empty or holds an error.
  ByteString& getRandomNum();

 private:
  static const veld::record::Layout& layout();

  ASN1PrintableString m_idn;
  ASN1BitString m_randomNum;
};
