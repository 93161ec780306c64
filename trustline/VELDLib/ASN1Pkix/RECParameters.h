// ECParameters ::= SEQUENCE { version INTEGER, fieldID FieldID, curve Curve,
//                             base INTEGER, order INTEGER,
//                             cofactor INTEGER OPTIONAL }
// Departures kept as callers know them: the base point is an INTEGER (X9.62
// has an OCTET STRING there, so explicit parameters written by other tools
// fail on it with 14) and any version is read.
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
#include "RCurve.h"
#include "RFieldID.h"
#include "RObject.h"

class RECParameters : public RObject {
 public:
  // Bit of getBitMask: the cofactor is present.
  enum : unsigned char { kCofactor = 0x01 };

  // No version is set.
  RECParameters();
  R_RECORD_INTERFACE(RECParameters);

  // 1 "m_version" when the integer refuses it.
  int setVersion(int version);
  // Through DER: 1 "data" when the argument does not encode, 2 the member.
  int setFieldID(RFieldID& fieldID);
  int setCurve(RCurve& curve);
  // Unsigned big-endian magnitudes or ints; 1 under the member when refused.
  int setBase(const ByteString& octets);
  int setBase(int value);
  int setOrder(const ByteString& octets);
  int setOrder(int value);
  // Also marks the cofactor present.
  void setCofactor(const ByteString& octets);
  void setCofactor(int value);

  // As ints: 0 when empty, 0 with error code 1 when an int cannot hold it.
  int getVersion();
  int getBaseInt();
  int getOrderInt();
  int getCofactorInt();
  RFieldID& getFieldID() { return m_fieldID; }
  RCurve& getCurve() { return m_curve; }
  // They clear the error code first: the octets without one leading sign
  // octet; a negative value is 1 under the member.
  ByteString& getBase();
  ByteString& getOrder();
  ByteString& getCofactor();
  unsigned char getBitMask() const { return m_ucBitMask; }

 private:
  static const veld::record::Layout& layout();

  unsigned char m_ucBitMask;
  ASN1Integer m_version;
  RFieldID m_fieldID;
  RCurve m_curve;
  ASN1Integer m_base;
  ASN1Integer m_order;
  ASN1Integer m_cofactor;
};
