// OBJECT IDENTIFIER. Across the library an identifier is text: its arcs in
// decimal separated by single blanks ("1 2 840 113549 1 1 1").
#pragma once

#include "ASN1Object.h"

class ASN1ObjectIdentifier : public ASN1Object {
 public:
  ASN1ObjectIdentifier();
  explicit ASN1ObjectIdentifier(const ByteString& der);

  int fromASN1Object(const ByteString& der) override;

  // Every run of digits is an arc, anything else separates. 1 for a
  // twentieth arc, 2 for fewer than two, 3 for arcs outside 64 bits or first
  // arcs that no identifier has, 4 when memory runs out; the value stays on
  // failure.
  int setOID(const char* text, int length);
  int setOID(const char* text);
  int setOID(const ByteString& text);
  // The text form with the given separator (in the result buffer); the
  // error code is 1 or 2 for a value that is no identifier, 3 when memory
  // runs out.
  ByteString& getOID(char separator = ' ');
};
