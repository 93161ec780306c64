// PEM armour around DER data. Type codes 1 .. 9 choose the label of the
// BEGIN and END lines (see the table in UPem.cpp); any other code means bare
// Base64 lines. Every operation returns 0 on success.
#pragma once

#include "ByteString.h"

class UPem {
 public:
  virtual ~UPem() = default;

  // Header, CR LF, Base64 in lines of 64 characters separated by CR LF, CR
  // LF, footer (no CR LF after it). 1 when Base64 encoding failed.
  static int PemEncode(int type, const ByteString& der, ByteString& out);
  // 3 no BEGIN line of that label, 4 no END line after it, 2 the body is not
  // Base64 (blanks and line breaks are taken out first), 6 no memory.
  static int PemDecode(int type, const ByteString& pem, ByteString& out);
  // The same whatever the label, or from plain Base64 text without dashes.
  static int PemStrip(const ByteString& text, ByteString& out);
};
