// PFX ::= SEQUENCE { version  INTEGER {v3(3)},
//                    authSafe ContentInfo,
//                    macData  MacData OPTIONAL }
// The version is not tested here (the processing layer requires 3).
#pragma once

#include "ASN1Integer.h"
#include "RContentInfo.h"
#include "RMacData.h"
#include "RObject.h"

class RPFX : public RObject {
 public:
  // Bit of getBitMask: the MAC data is present.
  enum : unsigned char { kMacData = 0x01 };

  RPFX();
  R_RECORD_INTERFACE(RPFX);

  // The integer's result.
  int setVersion(int version);
  // Copied through DER: 1 "data", 2 the member's label.
  int setAuthSafe(RContentInfo& authSafe);
  int setMacData(RMacData& macData);

  int getVersion();
  RContentInfo& getAuthSafe() { return m_authSafe; }
  RMacData& getMacData() { return m_macData; }
  unsigned char getBitMask() const { return m_ucBitMask; }

 private:
  static const veld::record::Layout& layout();

  unsigned char m_ucBitMask;
  ASN1Integer m_version;
  RContentInfo m_authSafe;
  RMacData m_macData;
};
