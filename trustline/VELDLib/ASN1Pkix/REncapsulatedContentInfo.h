// EncapsulatedContentInfo ::= SEQUENCE {
//   eContentType ContentType,
//   eContent     [0] EXPLICIT OCTET STRING OPTIONAL }
// A constructed (streamed) eContent is joined into one value; a decoded
// eContent is written again with the tagging it came in.
#pragma once

#include "ASN1ObjectIdentifier.h"
#include "ASN1OctetString.h"
#include "RObject.h"

class REncapsulatedContentInfo : public RObject {
 public:
  // Bit of getBitMask: the eContent is present.
  enum : unsigned char { kEContent = 0x01 };

  REncapsulatedContentInfo();
  R_RECORD_INTERFACE(REncapsulatedContentInfo);

  // The identifier from its text; 1 "m_eContentType" when it is none.
  int setContentType(const char* oid);
  int setContentType(const ByteString& oid);
  // The content octets under [0] EXPLICIT, marked present.
  void setContent(const ByteString& content);

  // The identifier as blank-separated text; 1 "m_eContentType" when it is none.
  ByteString& getContentType();
  // The content octets; error code 0.
  ByteString& getContent();
  unsigned char getBitMask() const { return m_ucBitMask; }

 private:
  static const veld::record::Layout& layout();

  unsigned char m_ucBitMask;
  ASN1ObjectIdentifier m_eContentType;
  ASN1OctetString m_eContent;
};
