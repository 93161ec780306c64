// Attribute ::= SEQUENCE { attrType OBJECT IDENTIFIER,
//                          attrValues SET OF AttributeValue }
// The values are held as their encodings in the order added; DER's ordering
// of a SET OF is not applied.
#pragma once

#include "ASN1ObjectIdentifier.h"
#include "ASN1Set.h"
#include "RObject.h"

class RAttribute : public RObject {
 public:
  RAttribute();
  R_RECORD_INTERFACE(RAttribute);

  // The identifier from its text; 1 "m_attrType" when it is none.
  int setAttrType(const ByteString& oid);
  int setAttrType(const char* oid);
  // One complete encoded value, appended untagged; 0, or 1 when the SET
  // cannot grow.
  int addAttrValue(const ByteString& der);

  // The identifier as blank-separated text; 1 "m_attrType" when it is none.
  ByteString& getAttrType();
  // The encoding of value `index` (from 0); 1 "m_attrValues" outside the list.
  ByteString& getAttrValue(int index);
  int getAttrValueCount() const { return m_attrValues.getComponentCount(); }

 private:
  static const veld::record::Layout& layout();

  ASN1ObjectIdentifier m_attrType;
  ASN1Set m_attrValues;
};
