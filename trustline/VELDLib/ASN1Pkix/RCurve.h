// Curve ::= SEQUENCE { a FieldElement, b FieldElement,
//                      seed BIT STRING OPTIONAL }
// FieldElement is an OCTET STRING.
#pragma once

#include "ASN1BitString.h"
#include "ASN1OctetString.h"
#include "RObject.h"

class RCurve : public RObject {
 public:
  // Bit of getBitMask: the seed is present.
  enum : unsigned char { kSeed = 0x01 };

  RCurve();
  R_RECORD_INTERFACE(RCurve);

  // The octets become the octet string's content; the string's result.
  int setFieldElement_a(const ByteString& octets);
  int setFieldElement_b(const ByteString& octets);
  // Whole octets (the initial octet 00); marks the seed present.
  void setSeed(const ByteString& octets);

  // They clear the error code first. The content octets.
  ByteString& getFieldElement_a();
  ByteString& getFieldElement_b();
  // The octets after the initial octet; 1 "m_seed" when it is empty.
  ByteString& getSeed();
  unsigned char getBitMask() const { return m_ucBitMask; }

 private:
  static const veld::record::Layout& layout();

  unsigned char m_ucBitMask;
  ASN1OctetString m_FieldElement_a;
  ASN1OctetString m_FieldElement_b;
  ASN1BitString m_seed;
};
