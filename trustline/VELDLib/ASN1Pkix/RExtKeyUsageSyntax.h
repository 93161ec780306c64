// ExtKeyUsageSyntax ::= SEQUENCE OF KeyPurposeId (OBJECT IDENTIFIER)
// The purposes are held as their encodings and read one at a time as
// identifier text. The list may be empty.
#pragma once

#include "ASN1ObjectIdentifier.h"
#include "internal/RecordList.h"

class RExtKeyUsageSyntax : public veld::record::RSequenceOf<ASN1ObjectIdentifier> {
 public:
  RExtKeyUsageSyntax();
  explicit RExtKeyUsageSyntax(const ByteString& der);

  // Appends a purpose given as identifier text (arcs apart by any
  // non-digit): 1 "data" when the text is no identifier, 2
  // "asnKeyPurposeId" when it cannot be appended.
  int add(const ByteString& oid);
  int add(const char* oid);
  // Purpose `index` as identifier text with blanks: 1 "m_SEQ" outside the
  // list, 2 "asnKeyPurposeId" when the entry is no identifier, 3 when it
  // cannot be written as text.
  ByteString& get(int index);
};
