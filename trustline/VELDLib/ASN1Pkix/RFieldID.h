// FieldID ::= SEQUENCE { fieldType OBJECT IDENTIFIER, parameters ANY }
// The parameters are held as their complete encoding, written back as they
// came and never read or compared with the field type.
#pragma once

#include "ASN1ObjectIdentifier.h"
#include "RObject.h"

class RFieldID : public RObject {
 public:
  RFieldID();
  R_RECORD_INTERFACE(RFieldID);

  // The identifier from its text (arcs separated by any non-digit); 1
  // "m_fieldType" when the text is no identifier.
  int setFieldType(const ByteString& oid);
  int setFieldType(const char* oid);
  // One complete encoded element, stored unchanged without a look; 0.
  int setParameters(const ByteString& der);

  // They clear the error code first. The identifier as blank-separated
  // text; 1 "m_fieldType" when it is none.
  ByteString& getFieldType();
  // The held encoding.
  ByteString& getParameters();

 private:
  static const veld::record::Layout& layout();

  ASN1ObjectIdentifier m_fieldType;
  ByteString m_bsParameters;
};
