// The purposes of an extended key usage extension value: as readable names
// one per line, or whether one given purpose is among them (the time-stamp
// processing demands the time-stamping purpose of a TSA certificate).
//
// `PExtKeyUsageUtil` names the purposes of an extended key usage value and
// tests for one.
#pragma once

#include "PObject.h"

class PExtKeyUsageUtil : public PObject {
 public:
  PExtKeyUsageUtil();
  ~PExtKeyUsageUtil() override;

  // `names` gets one name per purpose, in order, apart by CR LF; a purpose
  // without a name stands as its identifier text ("1 2 3 4"). 0, or 1 when
  // the value is no ExtKeyUsageSyntax (`names` untouched), 2 when a purpose
  // cannot be read (`names` keeps the lines written before it).
  int parseExtKeyUsage(const ByteString& value, ByteString& names);
  // `found` becomes 1 when the identifier text (blanks between arcs) is one
  // of the purposes, else 0; the walk stops at the first match. Codes as
  // above (`found` untouched on 1).
  int parseExtKeyUsage(const ByteString& value, const char* oid, int& found);
};
