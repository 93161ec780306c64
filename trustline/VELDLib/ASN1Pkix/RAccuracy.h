// Accuracy ::= SEQUENCE { seconds INTEGER OPTIONAL,
//                         millis  [0] INTEGER (1..999) OPTIONAL,
//                         micros  [1] INTEGER (1..999) OPTIONAL }
// millis and micros are written [0]/[1] EXPLICIT (a constructed tag around
// a whole INTEGER) and read in both that and the IMPLICIT form of RFC 3161;
// a member keeps the form it was read in. The ranges are not tested.
#pragma once

#include "ASN1Integer.h"
#include "RObject.h"
#include "internal/RecordLayout.h"

class RAccuracy : public RObject {
 public:
  // Bits of getBitMask.
  enum : unsigned char { kSeconds = 0x01, kMillis = 0x02, kMicros = 0x04 };

  RAccuracy();
  R_RECORD_INTERFACE(RAccuracy);

  // Each marks its member present; 1 under the member's label when refused.
  int setSeconds(int seconds);
  int setMillis(int millis);
  int setMicros(int micros);

  int getSeconds();
  int getMillis();
  int getMicros();
  unsigned char getBitMask() const { return m_ucBitMask; }

 private:
  static const veld::record::Layout& layout();
  int setTagged(const veld::record::Site& site, ASN1Integer& member, int value, int tagNo);

  unsigned char m_ucBitMask;
  ASN1Integer m_seconds;
  ASN1Integer m_millis;
  ASN1Integer m_micros;
};
