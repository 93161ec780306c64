// PersonalName ::= SET { surname [0] IMPLICIT PrintableString,
//                        given-name [1] IMPLICIT PrintableString OPTIONAL,
//                        initials [2] IMPLICIT PrintableString OPTIONAL,
//                        generation-qualifier [3] IMPLICIT PrintableString OPTIONAL }
// Decoding takes the parts in any order; a repeated part replaces the
// earlier one. Encoding writes them in tag order.
#pragma once

#include "ASN1PrintableString.h"
#include "RObject.h"

class RPersonalName : public RObject {
 public:
  enum : unsigned char { kGivenName = 0x01, kInitials = 0x02, kGenerationQualifier = 0x04 };

  RPersonalName();
  explicit RPersonalName(const ByteString& der);

  ByteString& toASN1Object() override;
  int fromASN1Object(const ByteString& der) override;

  // Each tags its part and (but the surname) sets its bit; 1 when the text
  // is no PrintableString (the part stays as it was).
  int setSurName(const ByteString& text);
  int setGiven_name(const ByteString& text);
  int setInitials(const ByteString& text);
  int setGeneration_qualifier(const ByteString& text);
  // The parts' texts; empty when absent.
  ByteString& getSurName();
  ByteString& getGiven_name();
  ByteString& getInitials();
  ByteString& getGeneration_qualifier();
  unsigned char getBitMask() const { return m_ucBitMask; }

 private:
  int readFresh(const ByteString& der) override;
  int setPart(const char* method, const char* label, ASN1PrintableString& part, int tagNo,
              unsigned char bit, const ByteString& text);
  ByteString& text(ASN1PrintableString& part);

  unsigned char m_ucBitMask;
  ASN1PrintableString m_surname;
  ASN1PrintableString m_given_name;
  ASN1PrintableString m_initials;
  ASN1PrintableString m_generation_qualifier;
};
