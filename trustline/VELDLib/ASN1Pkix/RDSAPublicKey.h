// A DSA-family public key with its domain parameters, as the engine and the
// key layer pass it: SEQUENCE { p, q, g, y }. No published module has this
// layout; the field list is the format.
#pragma once

#include "ASN1Integer.h"
#include "RObject.h"

class RDSAPublicKey : public RObject {
 public:
  RDSAPublicKey();
  // Decoding: 1 "asnSeq", 2 not four components, then take / decode / type
  // 6/7/8 (p), 9/10/11 (q), 12/13/14 (g), 15/16/17 (y); callers know the
  // members' sites three higher than the runner would number them.
  R_RECORD_INTERFACE(RDSAPublicKey);

  // Unsigned big-endian magnitudes (a 0x00 octet goes in front when the top
  // bit is set); they return 0.
  int setParam_p(const ByteString& octets);
  int setParam_q(const ByteString& octets);
  int setParam_g(const ByteString& octets);
  int setKey_y(const ByteString& octets);

  // The octets without one leading sign octet; a negative value is 1 under
  // the member with "<name> is negative.".
  ByteString& getParam_p();
  ByteString& getParam_q();
  ByteString& getParam_g();
  ByteString& getKey_y();

  // Dss-Parms, SEQUENCE { p, q, g }, untagged: 1 to 3 the members, 4 "asnSeq".
  ByteString& getParam();
  // Reads Dss-Parms of exactly three components: 1 "asnSeq", 2 another
  // count, then 3/4/5, 6/7/8, 9/10/11. A failure leaves p, q and g as they were.
  int setParam(const ByteString& der);
  // The DER INTEGER of y; 1 "m_y".
  ByteString& getKey();
  // A DER INTEGER into y; 1 "m_y".
  int setKey(const ByteString& yDer);

 private:
  static const veld::record::Layout& layout();

  ASN1Integer m_p;
  ASN1Integer m_q;
  ASN1Integer m_g;
  ASN1Integer m_y;
};
