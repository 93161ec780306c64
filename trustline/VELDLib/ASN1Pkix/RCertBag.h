// CertBag ::= SEQUENCE { certId    BAG-TYPE.&id,
//                       certValue [0] EXPLICIT BAG-TYPE.&Type }
// The certificate value is held as its whole encoding and not interpreted (the
// processing layer passes an OCTET STRING holding the DER).
#pragma once

#include "ASN1ObjectIdentifier.h"
#include "RObject.h"

class RCertBag : public RObject {
 public:
  RCertBag();
  R_RECORD_INTERFACE(RCertBag);

  // The identifier from its text; 1 "m_certId" when it is none.
  int setCertId(const ByteString& oid);
  int setCertId(const char* oid);
  // The whole encoding of the value, stored as it is.
  void setCertValue(const ByteString& der);

  // The identifier as blank-separated text; 1 "m_certId" when it is none.
  ByteString& getCertId();
  ByteString& getCertValue();

 private:
  static const veld::record::Layout& layout();

  ASN1ObjectIdentifier m_certId;
  ByteString m_certValue;
};
