// PBEParameter ::= SEQUENCE { salt OCTET STRING, iterationCount INTEGER }
// (also PKCS#12's pkcs-12PbeParams). The salt is not held to 8 octets and
// the iteration count is not tested.
#pragma once

#include "ASN1Integer.h"
#include "ASN1OctetString.h"
#include "RObject.h"

class RPBEParameter : public RObject {
 public:
  RPBEParameter();
  R_RECORD_INTERFACE(RPBEParameter);

  // 1 under the member's label when refused.
  int setSalt(const ByteString& salt);
  int setIterationCount(int count);

  ByteString& getSalt();
  int getIterationCount();

 private:
  static const veld::record::Layout& layout();

  ASN1OctetString m_salt;
  ASN1Integer m_iterationCount;
};
