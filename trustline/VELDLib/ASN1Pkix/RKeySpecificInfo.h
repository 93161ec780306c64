// KeySpecificInfo ::= SEQUENCE { algorithm OBJECT IDENTIFIER,
//                                counter   OCTET STRING SIZE (4..4) }
// The counter is written and read at any length. The record is decoded only
// as the key info of an ROtherInfo, so it has no constructor from DER.
#pragma once

#include "ASN1ObjectIdentifier.h"
#include "ASN1OctetString.h"
#include "RObject.h"

class RKeySpecificInfo : public RObject {
 public:
  RKeySpecificInfo();
  ByteString& toASN1Object() override;
  int fromASN1Object(const ByteString& der) override;

  // The wrap algorithm's identifier from its text; 1 "m_algorithm" when it is none.
  int setAlgorithm(const ByteString& oid);
  int setAlgorithm(const char* oid);
  // 1 "m_counter" when refused.
  int setCounter(const ByteString& counter);

  // The identifier as blank-separated text; 1 "m_algorithm" when it is none.
  ByteString& getAlgorithm();
  // The counter octets; error code 0.
  ByteString& getCounter();

 private:
  int readFresh(const ByteString& der) override;
  static const veld::record::Layout& layout();

  ASN1ObjectIdentifier m_algorithm;
  ASN1OctetString m_counter;
};
