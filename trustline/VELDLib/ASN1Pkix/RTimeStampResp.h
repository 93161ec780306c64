// TimeStampResp ::= SEQUENCE { status         PKIStatusInfo,
//                              timeStampToken TimeStampToken OPTIONAL }
// The token is a ContentInfo holding a SignedData whose content is the DER
// of a TSTInfo.
#pragma once

#include "RContentInfo.h"
#include "RObject.h"
#include "RPKIStatusInfo.h"

class RTimeStampResp : public RObject {
 public:
  // Bit of getBitMask: the token is present.
  enum : unsigned char { kTimeStampToken = 0x01 };

  RTimeStampResp();
  R_RECORD_INTERFACE(RTimeStampResp);

  // Copied through DER: 1 "data", 2 the member's label.
  int setStatusInfo(RPKIStatusInfo& status);
  int setTimeStampToken(RContentInfo& token);

  RPKIStatusInfo& getStatusInfo() { return m_status; }
  RContentInfo& getTimeStampToken() { return m_timeStampToken; }
  unsigned char getBitMask() const { return m_ucBitMask; }

 private:
  static const veld::record::Layout& layout();

  unsigned char m_ucBitMask;
  RPKIStatusInfo m_status;
  RContentInfo m_timeStampToken;
};
