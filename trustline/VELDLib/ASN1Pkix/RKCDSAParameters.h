// KCDSA domain parameters: SEQUENCE { p, q, g INTEGER, j INTEGER OPTIONAL,
// seed OCTET STRING OPTIONAL, count INTEGER OPTIONAL }. No published module
// has this layout; the field list is the format. The optional members carry
// no tags, so the decoder tells them apart by position and type: a single
// INTEGER after g is always j (a record with only count set comes back with
// that value as j).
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
#include "ASN1OctetString.h"
#include "RObject.h"

class RKCDSAParameters : public RObject {
 public:
  // Bits of getBitMask: the optional members present.
  enum : unsigned char { kJ = 0x01, kSeed = 0x02, kCount = 0x04 };

  RKCDSAParameters();
  R_RECORD_INTERFACE(RKCDSAParameters);

  // Unsigned big-endian magnitudes (a 0x00 octet goes in front when the top
  // bit is set) or ints; p, q and g return 0.
  int setP(const ByteString& octets);
  int setP(int value);
  int setQ(const ByteString& octets);
  int setQ(int value);
  int setG(const ByteString& octets);
  int setG(int value);
  // Each also marks its member present.
  void setJ(const ByteString& octets);
  void setJ(int value);
  void setSeed(const ByteString& seed);
  void setCount(const ByteString& octets);
  void setCount(int value);

  // The octets without one leading sign octet. They clear the error code
  // first, so a successful read after a failed one reads as a success; a
  // negative value is 1 under the member, reported by all five under the
  // method name getOddPrime.
  ByteString& getOddPrime();
  ByteString& getParam_q();
  ByteString& getParam_g();
  ByteString& getParam_j();
  ByteString& getParam_count();
  // As ints; 0 when empty, 0 with error code 1 when an int cannot hold it.
  int getPInt();
  int getQInt();
  int getGInt();
  int getJInt();
  int getCountInt();
  // The seed octets; error code 0.
  ByteString& getSeed();
  unsigned char getBitMask() const { return m_ucBitMask; }

 private:
  static const veld::record::Layout& layout();

  unsigned char m_ucBitMask;
  ASN1Integer m_p;
  ASN1Integer m_q;
  ASN1Integer m_g;
  ASN1Integer m_j;
  ASN1OctetString m_seed;
  ASN1Integer m_count;
};
