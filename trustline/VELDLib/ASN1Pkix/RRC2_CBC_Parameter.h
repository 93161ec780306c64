// RC2-CBC-Parameter ::= SEQUENCE {
//   rc2ParameterVersion INTEGER OPTIONAL,
//   iv                  OCTET STRING }
// Only setIV holds the IV to 8 octets; the decoder takes any length and the
// version is any integer.
#pragma once

#include "ASN1Integer.h"
#include "ASN1OctetString.h"
#include "RObject.h"

class RRC2_CBC_Parameter : public RObject {
 public:
  // Bits of getBitMask.
  enum : unsigned char { kRC2ParameterVersion = 0x01 };

  RRC2_CBC_Parameter();
  R_RECORD_INTERFACE(RRC2_CBC_Parameter);

  // Marks the version present.
  void setRC2ParameterVersion(int version);
  // Exactly 8 octets; any other length is 1 "data" and stores nothing.
  int setIV(const ByteString& iv);

  int getRC2ParameterVersion();
  ByteString& getIV();
  unsigned char getBitMask() const { return m_ucBitMask; }

 private:
  static const veld::record::Layout& layout();

  unsigned char m_ucBitMask;
  ASN1Integer m_rc2ParameterVersion;
  ASN1OctetString m_iv;
};
