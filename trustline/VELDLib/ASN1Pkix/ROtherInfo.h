// OtherInfo ::= SEQUENCE { keyInfo     KeySpecificInfo,
//                            partyAInfo  [0] OCTET STRING OPTIONAL,
//                            suppPubInfo [2] OCTET STRING }
// The input of the X9.42 key derivation of ephemeral-static Diffie-Hellman.
// The octet strings are written inside their EXPLICIT tags (A0 or A2, the
// length, then the OCTET STRING): the key derivation hashes exactly these
// bytes.
#pragma once

#include "ASN1OctetString.h"
#include "RKeySpecificInfo.h"
#include "RObject.h"

class ROtherInfo : public RObject {
 public:
  // Bit of getBitMask: the partyAInfo is present.
  enum : unsigned char { kPartyAInfo = 0x01 };

  ROtherInfo();
  R_RECORD_INTERFACE(ROtherInfo);

  // Through DER: 1 "data", 2 "m_keyInfo".
  int setKeyInfo(RKeySpecificInfo& keyInfo);
  // The octets under [0] EXPLICIT, marked present.
  void setPartyAInfo(const ByteString& octets);
  // The octets under [2] EXPLICIT.
  void setSuppPubInfo(const ByteString& octets);

  RKeySpecificInfo& getKeyInfo() { return m_keyInfo; }
  // The octets; error code 0.
  ByteString& getPartyAInfo();
  ByteString& getSuppPubInfo();
  unsigned char getBitMask() const { return m_ucBitMask; }

 private:
  static const veld::record::Layout& layout();

  unsigned char m_ucBitMask;
  RKeySpecificInfo m_keyInfo;
  ASN1OctetString m_partyAInfo;
  ASN1OctetString m_suppPubInfo;
};
