// SafeBag ::= SEQUENCE { bagId         BAG-TYPE.&id,
//                        bagValue      [0] EXPLICIT BAG-TYPE.&Type,
//                        bagAttributes SET OF PKCS12Attribute OPTIONAL }
// The value is held as its whole encoding; identifier and value are not
// matched against each other. The attributes stay in the order added.
#pragma once

#include "ASN1ObjectIdentifier.h"
#include "ASN1Set.h"
#include "RAttribute.h"
#include "RObject.h"

class RSafeBag : public RObject {
 public:
  // Bit of getBitMask: the attributes are present.
  enum : unsigned char { kBagAttributes = 0x01 };

  RSafeBag();
  R_RECORD_INTERFACE(RSafeBag);

  // The identifier from its text; 1 "m_bagId" when it is none.
  int setBagId(const ByteString& oid);
  int setBagId(const char* oid);
  // The whole encoding of the value, stored as it is.
  void setBagValue(const ByteString& der);
  // Appends the attribute's encoding: 1 "data" when it does not encode, 2
  // "m_bagAttributes" when the SET cannot take it.
  int addBagAttributes(RAttribute& attribute);

  // The identifier as blank-separated text; 1 "m_bagId" when it is none.
  ByteString& getBagId();
  ByteString& getBagValue() { return m_bagValue; }
  // The encoding of attribute `index` (from 0); 1 "m_bagAttributes" outside the list.
  ByteString& getBagAttributes(int index);
  int getBagAttributesCount() const { return m_bagAttributes.getComponentCount(); }
  unsigned char getBitMask() const { return m_ucBitMask; }

 private:
  static const veld::record::Layout& layout();

  unsigned char m_ucBitMask;
  ASN1ObjectIdentifier m_bagId;
  ByteString m_bagValue;
  ASN1Set m_bagAttributes;
};
