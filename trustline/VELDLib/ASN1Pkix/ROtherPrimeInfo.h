// OtherPrimeInfo ::= SEQUENCE {
//   prime       INTEGER,  -- r_i
//   exponent    INTEGER,  -- d_i
//   coefficient INTEGER } -- t_i
// Private-key material: the values are overwritten when replaced and when
// the record goes.
#pragma once

#include "ASN1Integer.h"
#include "RObject.h"

class ROtherPrimeInfo : public RObject {
 public:
  ROtherPrimeInfo();
  R_RECORD_INTERFACE(ROtherPrimeInfo);
  // The destructor wipes the key material; copies and moves are member by member.
  ~ROtherPrimeInfo() override;
  ROtherPrimeInfo(const ROtherPrimeInfo&) = default;
  ROtherPrimeInfo(ROtherPrimeInfo&&) = default;
  ROtherPrimeInfo& operator=(const ROtherPrimeInfo&) = default;
  ROtherPrimeInfo& operator=(ROtherPrimeInfo&&) = default;

  // Unsigned big-endian octets (a 0x00 goes in front when the top bit is
  // set); the integer's result.
  int setPrime(const ByteString& octets);
  int setExponent(const ByteString& octets);
  int setCoefficient(const ByteString& octets);

  // The octets without a sign octet; a negative value is still handed out,
  // with error 1 and its "... is negative." text.
  ByteString& getPrime();
  ByteString& getExponent();
  ByteString& getCoefficient();

 private:
  static const veld::record::Layout& layout();

  ASN1Integer m_prime;
  ASN1Integer m_exponent;
  ASN1Integer m_coefficient;
};
