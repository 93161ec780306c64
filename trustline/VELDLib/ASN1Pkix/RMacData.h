// MacData ::= SEQUENCE { mac        DigestInfo,
//                        macSalt    OCTET STRING,
//                        iterations INTEGER DEFAULT 1 }
// The iterations are written whenever their bit is set, also when they are
// the default 1; absent from the input, they keep the value held (1 after
// either constructor).
#pragma once

#include "ASN1Integer.h"
#include "ASN1OctetString.h"
#include "RDigestInfo.h"
#include "RObject.h"

class RMacData : public RObject {
 public:
  // Bit of getBitMask: the iterations are written.
  enum : unsigned char { kIterations = 0x01 };

  RMacData();
  R_RECORD_INTERFACE(RMacData);

  // Copies through DER: 1 "data", 2 "m_mac".
  int setMac(RDigestInfo& mac);
  // The salt octets; 1 "m_macSalt" when refused.
  int setMacSalt(const ByteString& salt);
  // Sets the bit, also for 1.
  void setIterations(int iterations);

  RDigestInfo& getMac() { return m_mac; }
  ByteString& getMacSalt();
  int getIterations();
  unsigned char getBitMask() const { return m_ucBitMask; }

 private:
  static const veld::record::Layout& layout();

  unsigned char m_ucBitMask;
  RDigestInfo m_mac;
  ASN1OctetString m_macSalt;
  ASN1Integer m_iterations;
};
