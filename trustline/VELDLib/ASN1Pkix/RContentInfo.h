// ContentInfo ::= SEQUENCE { contentType ContentType,
//                            content [0] EXPLICIT ANY DEFINED BY contentType OPTIONAL }
// The content is held as the encoding of the one element inside the [0],
// read by the caller with the record of its type. It is optional, as
// PKCS#7 has it (a detached or degenerate message carries none).
#pragma once

#include "ASN1ObjectIdentifier.h"
#include "RObject.h"

class RContentInfo : public RObject {
 public:
  // Bit of getBitMask: the content is present.
  enum : unsigned char { kContent = 0x01 };

  RContentInfo();
  R_RECORD_INTERFACE(RContentInfo);

  // The identifier from its text; 1 "m_contentType" when it is none.
  int setContentType(const char* oid);
  int setContentType(const ByteString& oid);
  // One complete encoded element, stored as it is, and marked present.
  void setContent(const ByteString& der);

  // The identifier as blank-separated text; 1 "m_contentType" when it is none.
  ByteString& getContentType();
  // The content's encoding (the member itself); error code 0.
  ByteString& getContent();
  unsigned char getBitMask() const { return m_ucBitMask; }

 private:
  static const veld::record::Layout& layout();

  unsigned char m_ucBitMask;
  ASN1ObjectIdentifier m_contentType;
  ByteString m_content;
};
