// RSAPublicKey ::= SEQUENCE { modulus INTEGER, publicExponent INTEGER }
// Beside the members the record keeps the key length in bits: 0 until a
// decode or setKeyLength, then the modulus's bit length.
#pragma once

#include "ASN1Integer.h"
#include "RObject.h"

class RRSAPublicKey : public RObject {
 public:
  RRSAPublicKey();
  R_RECORD_INTERFACE(RRSAPublicKey);

  // Unsigned big-endian octets (a 0x00 goes in front when the top bit is
  // set), or an int; the integer's result.
  int setModulus(const ByteString& octets);
  int setModulus(int value);
  int setPublicExponent(const ByteString& octets);
  int setPublicExponent(int value);
  // Stored as given, without a test.
  void setKeyLength(int bits) { m_nKeyLength = bits; }

  // The octets without a sign octet; a negative value is still handed out,
  // with error 1 and the integer's own trace.
  ByteString& getModulus();
  ByteString& getPublicExponent();
  int getModulusInt();
  int getPublicExponentInt();
  // After a decode, the bits of the modulus from its highest set bit down
  // (1024 for a 1024-bit key, whether or not a sign octet is in front).
  int getKeyLength() const { return m_nKeyLength; }

 private:
  static const veld::record::Layout& layout();

  ASN1Integer m_modulus;
  ASN1Integer m_publicExponent;
  int m_nKeyLength;
};
