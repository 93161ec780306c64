// RSAPrivateKey ::= SEQUENCE {
//   version Version, modulus INTEGER, publicExponent INTEGER,
//   privateExponent INTEGER, prime1 INTEGER, prime2 INTEGER,
//   exponent1 INTEGER, exponent2 INTEGER, coefficient INTEGER,
//   otherPrimeInfos OtherPrimeInfos OPTIONAL }
// The version and the presence of other primes are not held to each other.
// A tenth component that is not a SEQUENCE is refused (32); components
// after the other primes are passed over. Private-key material: the values
// are overwritten when replaced and when the record goes.
#pragma once

#include "ASN1Integer.h"
#include "RObject.h"
#include "ROtherPrimeInfos.h"

class RRSAPrivateKey : public RObject {
 public:
  // Bits of getBitMask.
  enum : unsigned char { kOtherPrimeInfos = 0x01 };

  RRSAPrivateKey();
  R_RECORD_INTERFACE(RRSAPrivateKey);
  // The destructor wipes the key material; copies and moves are member by member.
  ~RRSAPrivateKey() override;
  RRSAPrivateKey(const RRSAPrivateKey&) = default;
  RRSAPrivateKey(RRSAPrivateKey&&) = default;
  RRSAPrivateKey& operator=(const RRSAPrivateKey&) = default;
  RRSAPrivateKey& operator=(RRSAPrivateKey&&) = default;

  // Unsigned big-endian octets (a 0x00 goes in front when the top bit is
  // set; leading zeros are kept), or an int; the integer's result.
  int setVersion(const ByteString& octets);
  int setVersion(int value);
  int setModulus(const ByteString& octets);
  int setModulus(int value);
  int setPublicExponent(const ByteString& octets);
  int setPublicExponent(int value);
  int setPrivateExponent(const ByteString& octets);
  int setPrivateExponent(int value);
  int setPrime1(const ByteString& octets);
  int setPrime1(int value);
  int setPrime2(const ByteString& octets);
  int setPrime2(int value);
  int setExponent1(const ByteString& octets);
  int setExponent1(int value);
  int setExponent2(const ByteString& octets);
  int setExponent2(int value);
  int setCoefficient(const ByteString& octets);
  int setCoefficient(int value);
  // Copies through DER (1 "data", 2 "m_otherPrimeInfos") and marks the
  // list present; the version is left as it is.
  int setOtherPrimeInfos(ROtherPrimeInfos& infos);

  // The octets without a sign octet; a negative value is still handed out,
  // with error 1 and its "... is negative." text.
  ByteString& getVersion();
  ByteString& getModulus();
  ByteString& getPublicExponent();
  ByteString& getPrivateExponent();
  ByteString& getPrime1();
  ByteString& getPrime2();
  ByteString& getExponent1();
  ByteString& getExponent2();
  ByteString& getCoefficient();
  // The values as ints (0 when empty or longer than four octets).
  int getVersionInt();
  int getModulusInt();
  int getPublicExponentInt();
  int getPrivateExponentInt();
  int getPrime1Int();
  int getPrime2Int();
  int getExponent1Int();
  int getExponent2Int();
  int getCoefficientInt();
  ROtherPrimeInfos& getOtherPrimeInfos() { return m_otherPrimeInfos; }
  unsigned char getBitMask() const { return m_ucBitMask; }

 private:
  static const veld::record::Layout& layout();

  unsigned char m_ucBitMask;
  ASN1Integer m_version;
  ASN1Integer m_modulus;
  ASN1Integer m_publicExponent;
  ASN1Integer m_privateExponent;
  ASN1Integer m_prime1;
  ASN1Integer m_prime2;
  ASN1Integer m_exponent1;
  ASN1Integer m_exponent2;
  ASN1Integer m_coefficient;
  ROtherPrimeInfos m_otherPrimeInfos;
};
