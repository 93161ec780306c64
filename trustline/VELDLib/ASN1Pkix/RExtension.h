// Extension ::= SEQUENCE { extnID OBJECT IDENTIFIER,
//                          critical BOOLEAN DEFAULT FALSE,
//                          extnValue OCTET STRING }
// The critical flag is FALSE until set or decoded and written only when it
// holds TRUE; the value's content octets are the DER of the extension's own
// type, which the caller decodes with that type's record.
#pragma once

#include "ASN1Boolean.h"
#include "ASN1ObjectIdentifier.h"
#include "ASN1OctetString.h"
#include "RObject.h"

class RExtension : public RObject {
 public:
  RExtension();
  R_RECORD_INTERFACE(RExtension);

  // 1 "m_extnID" when the text is no identifier.
  int setExtensionID(const ByteString& oid);
  int setExtensionID(const char* oid);
  void setCritical(bool critical);
  // The DER of the extension value, as the OCTET STRING's content.
  int setExtnValue(const ByteString& der);

  ByteString& getExtensionID();
  // True for any non-zero octet, as BER reads a BOOLEAN; false when absent.
  bool getCritical();
  // The OCTET STRING's content (the member's own value); error code 0.
  ByteString& getExtnValue();

 private:
  static const veld::record::Layout& layout();

  ASN1ObjectIdentifier m_extnID;
  ASN1Boolean m_critical;
  ASN1OctetString m_extnValue;
};
