// VID ::= SEQUENCE { hashAlg   AlgorithmIdentifier,
//                    virtualID [0] EXPLICIT OCTET STRING }
// The virtual identifier of a certificate's subject: the hash of its
// identification number and a random value (RHashContent).
#pragma once

#include "ASN1OctetString.h"
#include "RAlgorithmIdentifier.h"
#include "RObject.h"

class RVID : public RObject {
 public:
  RVID();
  R_RECORD_INTERFACE(RVID);

  // Copies through DER: 1 "data", 2 "m_hashAlg".
  int setHashAlg(RAlgorithmIdentifier& algorithm);
  // The octets, tagged [0] EXPLICIT.
  void setVirtualID(const ByteString& id);

  RAlgorithmIdentifier& getHashAlg() { return m_hashAlg; }
  // The octets, error code 0.
  ByteString& getVirtualID();

 private:
  static const veld::record::Layout& layout();

  RAlgorithmIdentifier m_hashAlg;
  ASN1OctetString m_virtualID;
};
