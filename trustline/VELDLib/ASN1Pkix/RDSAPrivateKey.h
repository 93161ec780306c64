// A DSA-family private key with its domain parameters, as the engine and
// the key layer pass it: SEQUENCE { p, q, g, x, y INTEGER OPTIONAL }.
// No published module has this layout; the field list is the format.
//
// `RDSAPrivateKey`, `RDSAPublicKey` (the engine's DSA-family key layouts,
// with Dss-Parms in and out through `getParam`/`setParam` and the DER
// INTEGER of x or y through `getKey`/`setKey`), `RKCDSAParameters`,
// `RKCDSASignatureValue` (r as a BIT STRING of whole octets);
// `RECPrivateKey`, `RecpkParameters` (the choice by universal tag),
// `RECParameters`, `RCurve`, `RFieldID` and `RECDSA_Sig_Value`. The KCDSA
// optional members are untagged, so a single INTEGER after g reads as j.
// `RECParameters` holds the base point as an INTEGER, so explicit curve
// parameters written by standard tools are refused (14): keys use named
// curves. `RECPrivateKey::setVersion` takes only 1 while its decoder reads
// any version; `RFieldID` keeps its parameters unread. Octet getters of
// INTEGER members refuse negative values with code 1, and every getter
// clears the error code before it reads. Private values live in wiping byte
// strings. A decode that fails leaves its record as it was; the fuzz target
// `fuzz_key_records` runs the ten decoders.
#pragma once

#include "ASN1Integer.h"
#include "RObject.h"

class RDSAPrivateKey : public RObject {
 public:
  // Bit of getBitMask: y is present.
  enum : unsigned char { kY = 0x01 };

  RDSAPrivateKey();
  R_RECORD_INTERFACE(RDSAPrivateKey);

  // Unsigned big-endian magnitudes (a 0x00 octet goes in front when the top
  // bit is set); they return 0.
  int setParam_p(const ByteString& octets);
  int setParam_q(const ByteString& octets);
  int setParam_g(const ByteString& octets);
  int setKey_x(const ByteString& octets);
  // Also marks y present.
  void setKey_y(const ByteString& octets);

  // The octets without one leading sign octet; a negative value is 1 under
  // the member with "<name> is negative." (the octets stay in the result).
  ByteString& getParam_p();
  ByteString& getParam_q();
  ByteString& getParam_g();
  ByteString& getKey_x();
  ByteString& getKey_y();

  // Dss-Parms, SEQUENCE { p, q, g }, untagged whatever the record's tag:
  // 1 to 3 "m_p"/"m_q"/"m_g", 4 "asnSeq".
  ByteString& getParam();
  // Reads Dss-Parms into p, q, g: 1 "asnSeq", then take / decode / type
  // 3/4/5, 6/7/8, 9/10/11. Components after g are ignored. A failure
  // leaves p, q and g as they were.
  int setParam(const ByteString& der);
  // The DER INTEGER of x; 1 "m_x".
  ByteString& getKey();
  // A DER INTEGER into x; 1 "m_x".
  int setKey(const ByteString& xDer);
  // DER INTEGERs into x (1 "m_x") and y (2 "m_y"); y is marked present only
  // when both read, and a failure changes neither.
  int setKey(const ByteString& xDer, const ByteString& yDer);
  unsigned char getBitMask() const { return m_ucBitMask; }

 private:
  static const veld::record::Layout& layout();

  // x is a secret: the INTEGER keeps it in a ByteString, which wipes every
  // buffer it replaces or frees, so an old x does not stay behind when x is
  // replaced or the record goes (the result buffer that getKey_x fills too).
  unsigned char m_ucBitMask;
  ASN1Integer m_p;
  ASN1Integer m_q;
  ASN1Integer m_g;
  ASN1Integer m_x;
  ASN1Integer m_y;
};
