// CRLBag ::= SEQUENCE { crlId    BAG-TYPE.&id,
//                      crlValue [0] EXPLICIT BAG-TYPE.&Type }
// The CRL value is held as its whole encoding and not interpreted (the
// processing layer passes an OCTET STRING holding the DER).
#pragma once

#include "ASN1ObjectIdentifier.h"
#include "RObject.h"

class RCRLBag : public RObject {
 public:
  RCRLBag();
  R_RECORD_INTERFACE(RCRLBag);

  // The identifier from its text; 1 "m_crlId" when it is none.
  int setCrlId(const ByteString& oid);
  int setCrlId(const char* oid);
  // The whole encoding of the value, stored as it is.
  void setCrlValue(const ByteString& der);

  // The identifier as blank-separated text; 1 "m_crlId" when it is none.
  ByteString& getCrlId();
  ByteString& getCrlValue();

 private:
  static const veld::record::Layout& layout();

  ASN1ObjectIdentifier m_crlId;
  ByteString m_crlValue;
};
