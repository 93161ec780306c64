// ECC-CMS-SharedInfo ::= SEQUENCE { keyInfo     AlgorithmIdentifier,
//                                   entityUInfo [0] EXPLICIT OCTET STRING OPTIONAL,
//                                   suppPubInfo [2] EXPLICIT OCTET STRING }
// The input of the key derivation of elliptic-curve Diffie-Hellman in CMS.
// The octet strings are written inside their EXPLICIT tags (A0 or A2, the
// length, then the OCTET STRING): the key derivation hashes exactly these
// bytes.
#pragma once

#include "ASN1OctetString.h"
#include "RAlgorithmIdentifier.h"
#include "RObject.h"

class RECC_CMS_SharedInfo : public RObject {
 public:
  // Bit of getBitMask: the entityUInfo is present.
  enum : unsigned char { kEntityUInfo = 0x01 };

  RECC_CMS_SharedInfo();
  R_RECORD_INTERFACE(RECC_CMS_SharedInfo);

  // Through DER: 1 "data", 2 "m_keyInfo".
  int setKeyInfo(RAlgorithmIdentifier& keyInfo);
  // The octets under [0] EXPLICIT, marked present.
  void setEntityUInfo(const ByteString& octets);
  // The octets under [2] EXPLICIT.
  void setSuppPubInfo(const ByteString& octets);

  RAlgorithmIdentifier& getKeyInfo() { return m_keyInfo; }
  // The octets; error code 0.
  ByteString& getEntityUInfo();
  ByteString& getSuppPubInfo();
  unsigned char getBitMask() const { return m_ucBitMask; }

 private:
  static const veld::record::Layout& layout();

  unsigned char m_ucBitMask;
  RAlgorithmIdentifier m_keyInfo;
  ASN1OctetString m_entityUInfo;
  ASN1OctetString m_suppPubInfo;
};
