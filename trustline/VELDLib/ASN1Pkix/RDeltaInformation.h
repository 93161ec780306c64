// DeltaInformation ::= SEQUENCE { deltaLocation GeneralName,
//                                 nextDelta GeneralizedTime OPTIONAL }
// Where delta CRLs are found and when the next one comes.
#pragma once

#include "ASN1GeneralizedTime.h"
#include "RGeneralName.h"

#include <cstdint>

class RDeltaInformation : public RObject {
 public:
  enum : unsigned char { kNextDelta = 0x01 };

  RDeltaInformation();
  explicit RDeltaInformation(const ByteString& der);

  ByteString& toASN1Object() override;
  // A failed decode leaves the record as it was.
  int fromASN1Object(const ByteString& der) override;

  // Copied through DER: 1 "data", 2 "m_deltaLocation".
  int setDeltaLocation(RGeneralName& location);
  // Seconds since 1970 (UTC), written without a fraction; 1 "m_nextDelta"
  // outside the years 1 to 9999.
  int setNextDelta(int64_t seconds);

  RGeneralName& getDeltaLocation() { return m_deltaLocation; }
  int64_t getNextDelta() const { return m_nextDelta.getGMTTime(); }
  unsigned char getBitMask() const { return m_ucBitMask; }

 private:
  static const veld::record::Layout& layout();
  int readFresh(const ByteString& der) override;

  unsigned char m_ucBitMask;
  RGeneralName m_deltaLocation;
  ASN1GeneralizedTime m_nextDelta;
};
